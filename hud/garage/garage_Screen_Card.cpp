// The garage's memory-card pages: the port choice, the slot list, the confirmation, the
// format question, the transfer and formatting pages and the two kinds of message. All
// card work goes through the card manager's requests; the screen posts one, then reads
// the port's state once a frame and never waits. The server's clock stays paused from
// the side menu's load or save until the flow is back on the list page.
#include <cstdio>
#include <cstring>

#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/system/sys_FrameTimer.h"
#include "hud/garage/garage_Card.h"
#include "hud/garage/garage_Host.h"
#include "hud/garage/garage_Screen.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/text/TextObject.h"
#include "soundclient/snd_Interface.h"

namespace {

constexpr unsigned kWhite = 0xFFFFFFFFu;
constexpr unsigned kGreen = 0xFF1CD828u;
constexpr unsigned kGrey = 0xFF636363u;
constexpr unsigned kAmber = 0xFFFFD600u;
constexpr unsigned kLightBlue = 0xFF1EDBF7u;
constexpr int kMoveSound = 0, kAcceptSound = 1, kBackSound = 2;

// Room a save needs on a card that has no save directory yet, and the time it may take.
constexpr int kSaveRoom = 81920;
constexpr float kSaveSeconds = 80.0f;
// Frames the formatting page stays after the card went idle.
constexpr int kFormatSettleFrames = 20;
// mend: the timed messages (1 s) and the quarter second in which the slot list does not
// take an empty slot were timed by the client's clock, which stands still while the
// pause loop holds the client paused around the garage's own frame loop: the messages
// never ended and no empty slot was ever taken. They count the screen's frames.
constexpr int kTimedMessageFrames = 60;
constexpr int kListGuardFrames = 15;

// The track names by track index.
const int kTrackNames[garage_kSlotTracks] = {548, 549, 551, 553, 555, 557, 559, 561, 562,
                                             564, 566, 568, 570, 572, 573, 574, 575};

// The card bytes in flight. They are the module's, not the screen's: a request the card
// thread still works on when the screen goes writes into memory that stays.
std::uint8_t s_SlotBytes[garage_SlotFile::kBytes];
std::uint8_t s_HeaderBytes[garage_Screen::kSlots][garage_SlotHeader::kBytes];
std::uint8_t s_Probe[1];

void Play(int effect) { snd_Interface::Get()->PlayFrontEnd(effect); }

// Without cards: nothing present, every request refused.
class NoCard : public garage_Card {
 public:
  int IsCardPresent(int) override { return 0; }
  int PeekCardPresent(int) override { return 0; }
  int IsFormatted(int) override { return 0; }
  int IsIdle(int) override { return 1; }
  int HasFailed() override { return 1; }
  int GetFreeBytes(int) override { return 0; }
  void RequestLoad(int, const char*, void*, int) override {}
  void RequestSave(int, const char*, const void*, int) override {}
  void Cancel(int) override {}
  void LoadIcon() override {}
  void FreeIcon() override {}
  void RequestFormat(int) override {}
  const char* SaveDirectoryProbe() override { return ""; }
};

NoCard s_NoCard;

void SlotName(char* out, int size, int slot) { std::snprintf(out, static_cast<size_t>(size), "garageslot%i", slot); }

void PrintStatus(const garage_SlotFile& file) {
  std::printf("slot value");
  for (int i = 0; i < garage_kSlotTracks; ++i) std::printf(" %i", file.header.status[i]);
  std::printf("\n");
}

int ClampTrack(int track) { return track < 0 ? 0 : (track >= garage_kSlotTracks ? garage_kSlotTracks - 1 : track); }

}  // namespace

garage_Card* garage_Screen::Card() {
  garage_Card* card = m_pHost != nullptr ? m_pHost->Card() : nullptr;
  return card != nullptr ? card : &s_NoCard;
}

void garage_Screen::ResumeServer() {
  if (m_pHost != nullptr) m_pHost->SetServerPaused(0);
}

void garage_Screen::MarkTrackChanged() {
  if (m_pHost == nullptr) return;
  const int track = m_pHost->SelectedTrack();
  if (track >= 0 && track < garage_SlotHeader::kTracks) m_SlotBuffer.header.status[track] = 2;
}

void garage_Screen::StartCardFlow(int load) {
  if (m_pHost != nullptr) m_pHost->SetServerPaused(1);
  m_LoadMode = load ? 1 : 0;
  m_State = 4;
  m_InputMode = 3;
}

void garage_Screen::ShowMessage(int text, int second, int number) {
  m_MessageText = text;
  m_MessageSecond = second;
  m_MessageNumber = number;
  m_InputMode = 8;
  m_State = 9;
}

void garage_Screen::ShowTimedMessage(int text, int second, int returnMode, int returnState) {
  m_MessageText = text;
  m_MessageSecond = second;
  m_TimedEnd = m_Frames + kTimedMessageFrames;
  m_ReturnMode = returnMode;
  m_ReturnState = returnState;
  m_InputMode = 11;
  m_State = 12;
}

void garage_Screen::MissingCardMessage() { ShowMessage(m_CardPort == 1 ? 427 : 428, 0, -1); }

void garage_Screen::TitleLine(char* buffer, int size) {
  if (m_pHost == nullptr || !m_pHost->TitleLine(buffer, size)) {
    std::snprintf(buffer, static_cast<size_t>(size), "???");
    return;
  }
  for (char* c = buffer; *c != '\0'; ++c) {
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
  }
}

// ---- The steps ------------------------------------------------------------------------------

void garage_Screen::PrepareSlotList() {
  m_TrackColumn = ClampTrack(m_pHost != nullptr ? m_pHost->SelectedTrack() : 0);
  m_ScanIndex = -1;
  m_ScanCount = 0;
  m_ListEntryFrame = m_Frames;
  if (Card()->IsFormatted(ManagerPort())) {
    delete[] m_pSlots;
    m_pSlots = new SlotEntry[kSlots];
    m_SelectedSlot = 0;
  } else if (m_LoadMode) {
    ShowMessage(727, 729, m_CardPort);
  } else {
    m_State = 8;
    m_InputMode = 7;
    m_YesNo = 1;
  }
}

void garage_Screen::ScanSlots() {
  // A list reached without a formatted card (a format that has just finished) reads its
  // slots like a fresh one.
  if (m_pSlots == nullptr) m_pSlots = new SlotEntry[kSlots];
  garage_Card* card = Card();
  const int port = ManagerPort();
  if (!card->IsIdle(port)) return;
  if (m_ScanIndex >= 0) {
    SlotEntry& entry = m_pSlots[m_ScanIndex];
    const garage_SlotHeader header = garage_SlotHeader::FromBytes(s_HeaderBytes[m_ScanIndex]);
    // mend: the header was used as the card gave it; statuses outside 0..2 and team
    // indices past the team list showed as set-ups. A header that fails its check is
    // an empty slot.
    if (card->HasFailed() || !garage_CheckSlotHeader(header)) {
      entry.empty = 1;
    } else {
      entry.empty = 0;
      entry.header = header;
      if (m_LoadMode && m_pSlots[m_SelectedSlot].empty) m_SelectedSlot = m_ScanIndex;
    }
    entry.headerRead = 1;
  }
  m_ScanIndex = (m_ScanIndex + 1) % kSlots;
  ++m_ScanCount;
  char name[16];
  SlotName(name, sizeof(name), m_ScanIndex);
  std::memset(s_HeaderBytes[m_ScanIndex], 0, sizeof(s_HeaderBytes[m_ScanIndex]));
  card->RequestLoad(port, name, s_HeaderBytes[m_ScanIndex], garage_SlotHeader::kBytes);
}

void garage_Screen::RequestSlotLoad() {
  m_InputMode = 9;
  m_State = 10;
  // mend: the slot buffer was cleared and the file loaded into it, so a load that failed
  // left a cleared buffer that a save then wrote over the other tracks' set-ups. The
  // file comes into its own bytes and replaces the buffer only when it loaded whole and
  // passed its checks.
  std::memset(s_SlotBytes, 0, sizeof(s_SlotBytes));
  garage_Card* card = Card();
  // The slot list's header read may still be under way: it is let go, and the load is
  // posted once the port is idle.
  if (!card->IsIdle(ManagerPort())) card->Cancel(ManagerPort());
  m_TransferPending = 1;
}

void garage_Screen::StartSave() {
  m_SaveDeadline = sys_FrameTimer::GetTime() + kSaveSeconds;
  m_SaveLoadsFirst = 0;
  if (m_pSlots != nullptr && !m_pSlots[m_SelectedSlot].empty) {
    // The file is loaded whole first, so the set-ups of the other tracks in it survive.
    RequestSlotLoad();
    m_SaveLoadsFirst = 1;
  } else {
    m_SlotBuffer.Clear();
    garage_Card* card = Card();
    if (!card->IsIdle(ManagerPort())) card->Cancel(ManagerPort());
  }
  m_State = 10;
  m_InputMode = 9;
  m_SaveStep = 0;
}

void garage_Screen::StartFormat() {
  m_State = 11;
  m_InputMode = 10;
  m_FormatWait = kFormatSettleFrames;
  garage_Card* card = Card();
  if (!card->IsIdle(ManagerPort())) card->Cancel(ManagerPort());
  m_FormatPending = 1;
}

// Posts the slot file's load once the port is idle: 1 while it is still to be posted.
int garage_Screen::PostPendingLoad() {
  if (!m_TransferPending) return 0;
  garage_Card* card = Card();
  if (!card->IsIdle(ManagerPort())) return 1;
  char name[16];
  SlotName(name, sizeof(name), m_SelectedSlot);
  card->RequestLoad(ManagerPort(), name, s_SlotBytes, garage_SlotFile::kBytes);
  m_TransferPending = 0;
  return 1;
}

void garage_Screen::TransferStep() {
  if (!m_LoadMode) {
    RunSave();
    return;
  }
  if (PostPendingLoad()) return;
  garage_Card* card = Card();
  if (!card->IsIdle(ManagerPort())) return;
  const garage_SlotFile file = garage_SlotFile::FromBytes(s_SlotBytes);
  // mend: the loaded record was written into the car unchecked, and a column whose
  // set-up had gone from the file since the list read it wrote a cleared record (gear
  // ratios of 0). Such a file is a failed load.
  if (card->HasFailed() || !garage_CheckSlotFile(file) || file.header.status[m_TrackColumn] == 0) {
    ShowMessage(447, 0, -1);
    return;
  }
  m_SlotBuffer = file;
  ApplySetup(m_SlotBuffer.records[m_TrackColumn]);
  PrintStatus(m_SlotBuffer);
  ShowTimedMessage(313, 0, 0, 0);
}

void garage_Screen::RunSave() {
  garage_Card* card = Card();
  const int port = ManagerPort();
  if (sys_FrameTimer::GetTime() > m_SaveDeadline) {
    ShowMessage(446, 0, -1);
    card->Cancel(port);
    return;
  }
  if (PostPendingLoad()) return;
  const int idle = card->IsIdle(port);
  const int failed = card->HasFailed();
  if (!idle && !failed) return;
  if (!card->PeekCardPresent(port)) {
    MissingCardMessage();
    card->Cancel(port);
    return;
  }
  if (m_SaveStep == 0) {
    if (!idle) return;
    if (m_SaveLoadsFirst) {
      m_SaveLoadsFirst = 0;
      const garage_SlotFile file = garage_SlotFile::FromBytes(s_SlotBytes);
      // mend: a first load that failed went unnoticed and the save wrote the cleared
      // buffer over the slot, losing the other tracks' set-ups, and reported success.
      // The save stops with its failure message and the card keeps its file.
      if (failed || !garage_CheckSlotFile(file)) {
        ShowMessage(446, 0, -1);
        return;
      }
      m_SlotBuffer = file;
    }
    std::memset(s_Probe, 0, sizeof(s_Probe));
    card->RequestLoad(port, card->SaveDirectoryProbe(), s_Probe, 1);
  } else if (m_SaveStep == 1) {
    if (!idle) return;
    if (failed && card->GetFreeBytes(port) < kSaveRoom) {
      if (m_CardPort == 1) {
        ShowMessage(429, 430, -1);
      } else {
        ShowMessage(431, 432, -1);
      }
      return;
    }
    card->LoadIcon();
    const int track = m_pHost != nullptr ? m_pHost->SelectedTrack() : -1;
    if (track >= 0 && track < garage_SlotHeader::kTracks) {
      ReadSetup(m_SlotBuffer.records[track]);
      m_SlotBuffer.header.status[track] = 2;
      m_SlotBuffer.header.team[track] = m_pHost->TeamIndex();
    }
    m_SlotBuffer.ToBytes(s_SlotBytes);
    char name[16];
    SlotName(name, sizeof(name), m_SelectedSlot);
    card->RequestSave(port, name, s_SlotBytes, garage_SlotFile::kBytes);
    PrintStatus(m_SlotBuffer);
  } else {
    if (failed) {
      ShowMessage(446, 0, -1);
      card->Cancel(port);
      return;
    }
    ShowTimedMessage(314, 0, 0, 0);
    card->FreeIcon();
    return;
  }
  ++m_SaveStep;
}

void garage_Screen::FormattingStep() {
  garage_Card* card = Card();
  const int port = ManagerPort();
  if (m_FormatPending) {
    if (!card->IsIdle(port)) return;
    card->RequestFormat(port);
    m_FormatPending = 0;
    m_FormatWait = kFormatSettleFrames;
    return;
  }
  if (!card->IsIdle(port)) {
    m_FormatWait = kFormatSettleFrames;
    return;
  }
  if (--m_FormatWait >= 1) return;
  if (card->HasFailed()) {
    ShowMessage(445, 0, -1);
    return;
  }
  m_State = 5;
  m_InputMode = 4;
  PrepareSlotList();
  ShowTimedMessage(794, 0, 4, 5);
}

// The card pages' frame: the step of the state, then its page.
void garage_Screen::UpdateCard(int paint) {
  garage_Card* card = Card();
  const int port = ManagerPort();
  switch (m_State) {
    case 5: {
      ScanSlots();
      int anyFile = 0;
      for (int j = 0; j < kSlots; ++j) anyFile |= !m_pSlots[j].empty;
      if (paint) DrawSlotList();
      if (g_Region != 2 && m_LoadMode && !anyFile && m_ScanCount > 4) {
        if (m_CardPort == 1) {
          ShowMessage(972, 973, -1);
        } else {
          ShowMessage(974, 975, -1);
        }
      }
      if (m_State == 5 && !card->PeekCardPresent(port)) MissingCardMessage();
      return;
    }
    case 7:
      if (paint) DrawConfirm();
      if (!card->IsCardPresent(port)) MissingCardMessage();
      return;
    case 8:
      if (!card->IsCardPresent(port)) MissingCardMessage();
      if (paint && m_State == 8) DrawFormatQuestion();
      return;
    case 10:
      if (paint) DrawTransfer();
      TransferStep();
      return;
    case 11:
      if (paint) DrawFormatting();
      FormattingStep();
      return;
    case 12:
      if (paint) DrawTimedMessage();
      if (m_Frames > m_TimedEnd) {
        m_InputMode = m_ReturnMode;
        m_State = m_ReturnState;
        if (m_State == 0) ResumeServer();
      }
      return;
    case 4:
      if (paint) DrawPortChoice();
      return;
    case 9:
      if (paint) DrawMessage();
      return;
    default:
      return;
  }
}

// ---- Buttons --------------------------------------------------------------------------------

void garage_Screen::CardUp() {
  if (!Repeat()) return;
  switch (m_InputMode) {
    case 3:
      if (m_CardPort != 1) {
        m_CardPort = 1;
        Play(kMoveSound);
      }
      break;
    case 4: {
      if (m_pSlots == nullptr) break;
      int slot = m_SelectedSlot;
      if (m_LoadMode) {
        for (int j = m_SelectedSlot - 1; j >= 0; --j) {
          if (!m_pSlots[j].empty) {
            slot = j;
            break;
          }
        }
      } else if (slot > 0) {
        --slot;
      }
      if (slot != m_SelectedSlot) {
        m_SelectedSlot = slot;
        Play(kMoveSound);
      }
      break;
    }
    case 6:
    case 7:
      if (m_YesNo != 0) {
        m_YesNo = 0;
        Play(kMoveSound);
      }
      break;
    default:
      break;
  }
}

void garage_Screen::CardDown() {
  if (!Repeat()) return;
  switch (m_InputMode) {
    case 3:
      if (m_CardPort != 2) {
        m_CardPort = 2;
        Play(kMoveSound);
      }
      break;
    case 4: {
      if (m_pSlots == nullptr) break;
      int slot = m_SelectedSlot;
      if (m_LoadMode) {
        for (int j = m_SelectedSlot + 1; j < kSlots; ++j) {
          if (!m_pSlots[j].empty) {
            slot = j;
            break;
          }
        }
      } else if (slot < kSlots - 1) {
        ++slot;
      }
      if (slot != m_SelectedSlot) {
        m_SelectedSlot = slot;
        Play(kMoveSound);
      }
      break;
    }
    case 6:
    case 7:
      if (m_YesNo != 1) {
        m_YesNo = 1;
        Play(kMoveSound);
      }
      break;
    default:
      break;
  }
}

void garage_Screen::CardLeftRight(int direction) {
  if (m_InputMode != 4 || !m_LoadMode || !Repeat()) return;
  const int column = m_TrackColumn + direction;
  if (column < 0 || column >= garage_kSlotTracks) return;
  m_TrackColumn = column;
  Play(kMoveSound);
}

void garage_Screen::CardAccept() {
  garage_Card* card = Card();
  switch (m_InputMode) {
    case 3:
      if (!card->IsCardPresent(ManagerPort())) return;
      m_State = 5;
      m_InputMode = 4;
      PrepareSlotList();
      Play(kAcceptSound);
      return;
    case 4: {
      if (m_pSlots == nullptr || !m_pSlots[m_SelectedSlot].headerRead) return;
      const SlotEntry& entry = m_pSlots[m_SelectedSlot];
      if (m_LoadMode) {
        if (!entry.empty && entry.header.status[m_TrackColumn] != 0) {
          m_State = 7;
          m_InputMode = 6;
          m_YesNo = 1;
        }
      } else if (entry.empty) {
        // A press that was meant for the page before does not take a slot.
        if (m_Frames - m_ListEntryFrame < kListGuardFrames) return;
        StartSave();
      } else {
        m_State = 7;
        m_InputMode = 6;
        m_YesNo = 1;
      }
      Play(kAcceptSound);
      return;
    }
    case 6:
      if (m_YesNo == 1) {
        m_State = 5;
        m_InputMode = 4;
      } else if (m_LoadMode) {
        RequestSlotLoad();
      } else {
        StartSave();
      }
      Play(kAcceptSound);
      return;
    case 7:
      if (m_YesNo == 1) {
        m_State = 4;
        m_InputMode = 3;
      } else {
        StartFormat();
      }
      Play(kAcceptSound);
      return;
    case 8:
      ResumeServer();
      m_State = 0;
      m_InputMode = 0;
      Play(kAcceptSound);
      return;
    default:
      return;
  }
}

void garage_Screen::CardBack() {
  switch (m_State) {
    case 4:
      ResumeServer();
      m_State = 0;
      m_InputMode = 0;
      break;
    case 5:
    case 8:
      m_State = 4;
      m_InputMode = 3;
      break;
    case 7:
      m_State = 5;
      m_InputMode = 4;
      PrepareSlotList();
      break;
    default:
      return;
  }
  Play(kBackSound);
}

// ---- Pages ----------------------------------------------------------------------------------

void garage_Screen::PanelText(int x, int y, int align, unsigned colour, const char* text, float scale) {
  gfx_RenderQueue::Flush();
  const float before = m_pPanelText->GetScale();
  m_pPanelText->Clear();
  m_pPanelText->SetScale(before * scale);
  m_pPanelText->SetAlignment(align);
  m_pPanelText->SetColour(colour);
  m_pPanelText->SetPen(static_cast<float>(x), static_cast<float>(y));
  m_pPanelText->SetText(text);
  m_pPanelText->Draw(0.0f, 0.0f, nullptr);
  m_pPanelText->Clear();
  m_pPanelText->SetScale(before);
  gfx_RenderQueue::Flush();
}

void garage_Screen::PanelTextId(int x, int y, int align, unsigned colour, int id, float scale) {
  gfx_RenderQueue::Flush();
  const float before = m_pPanelText->GetScale();
  m_pPanelText->Clear();
  m_pPanelText->SetScale(before * scale);
  m_pPanelText->SetAlignment(align);
  m_pPanelText->SetColour(colour);
  m_pPanelText->SetPen(static_cast<float>(x), static_cast<float>(y));
  m_pPanelText->SetTextId(id, g_Region == 2);
  m_pPanelText->Draw(0.0f, 0.0f, nullptr);
  m_pPanelText->Clear();
  m_pPanelText->SetScale(before);
  gfx_RenderQueue::Flush();
}

void garage_Screen::DrawPortChoice() {
  char title[160];
  TitleLine(title, sizeof(title));
  Text(33, 39, 0, kGreen, title);
  PanelTextId(33, 111, 0, m_CardPort == 1 ? kAmber : kGrey, 378);
  PanelTextId(33, 130, 0, m_CardPort == 2 ? kAmber : kGrey, 379);
  if (!Card()->IsCardPresent(ManagerPort())) PanelTextId(33, 200, 0, m_Red, m_CardPort == 1 ? 427 : 428);
  PanelTextId(500, 39, 2, kLightBlue, 380);
  PanelTextId(500, 58, 2, kLightBlue, 381);
}

void garage_Screen::DrawSlotList() {
  char title[160];
  TitleLine(title, sizeof(title));
  Text(33, 39, 0, kGreen, title);
  TextId(33, 163, 0, kWhite, 384);
  TextId(479, 163, 2, kWhite, 385);
  PanelTextId(468, 39, 1, kLightBlue, 382);
  PanelTextId(468, 58, 1, kLightBlue, 383);
  const int markerX = 155 + 20 * m_TrackColumn;
  Sprite(m_pSidebar, markerX, 199, 9, 7, 0, 0, 8, 7, kGreen);
  Sprite(m_pSidebar, markerX, 306, 9, 7, 11, 0, 19, 7, kGreen);
  if (m_pSlots == nullptr) return;
  const SlotEntry& selected = m_pSlots[m_SelectedSlot];
  if (m_LoadMode && !selected.empty) {
    char track[96], status[96], line[320];
    garage_TextOf(kTrackNames[m_TrackColumn], track, sizeof(track));
    for (char* c = track; *c != '\0'; ++c) {
      if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
    }
    const int has = selected.header.status[m_TrackColumn] != 0;
    garage_TextOf(has ? 448 : 449, status, sizeof(status));
    const int statusFirst = g_Options.language == 5 || g_Region == 2;
    if (statusFirst) {
      std::snprintf(line, sizeof(line), "%s %s", status, track);
    } else {
      std::snprintf(line, sizeof(line), "%s: %s", track, status);
    }
    if (has && m_pHost != nullptr) {
      const char* team = m_pHost->TeamUpperName(selected.header.team[m_TrackColumn]);
      if (team != nullptr) {
        const std::size_t used = std::strlen(line);
        std::snprintf(line + used, sizeof(line) - used, "%s%s", statusFirst ? " " : " - ", team);
      }
    }
    PanelText(33, 342, 0, kAmber, line);
  }
  for (int j = 0; j < kSlots; ++j) {
    const int y = 216 + 36 * j;
    const SlotEntry& entry = m_pSlots[j];
    const unsigned colour = j == m_SelectedSlot ? kAmber : kGrey;
    if (entry.empty) {
      TextId(256, y, 1, m_LoadMode ? kGrey : colour, 386);
      continue;
    }
    char name[96], text[112];
    garage_TextOf(315, name, sizeof(name));
    std::snprintf(text, sizeof(text), "%s %i", name, j + 1);
    Text(33, y, 0, colour, text);
    for (int k = 0; k < garage_kSlotTracks; ++k) {
      char number[8];
      std::snprintf(number, sizeof(number), "%i", k + 1);
      Text(159 + 20 * k, y, 1, entry.header.status[k] != 0 ? m_Red : colour, number);
    }
  }
}

void garage_Screen::DrawYesNo() {
  PanelTextId(256, 339, 1, m_YesNo == 0 ? kAmber : kGrey, 424);
  PanelTextId(256, 358, 1, m_YesNo == 1 ? kAmber : kGrey, 425);
}

void garage_Screen::DrawConfirm() {
  char title[160];
  TitleLine(title, sizeof(title));
  Text(33, 39, 0, kGreen, title);
  const int first = g_Region == 2 ? 58 : 39, second = g_Region == 2 ? 39 : 58;
  PanelTextId(468, first, 1, kLightBlue, 414);
  PanelTextId(468, second, 1, kLightBlue, m_LoadMode ? 415 : 416);
  DrawYesNo();
  char name[96], text[112];
  garage_TextOf(315, name, sizeof(name));
  std::snprintf(text, sizeof(text), "%s %i", name, m_SelectedSlot + 1);
  PanelText(256, 149, 1, kWhite, text);
  if (m_LoadMode) {
    PanelTextId(256, 303, 1, kWhite, 418);
    PanelTextId(33, 92, 0, kGrey, 411);
    PanelTextId(256, 206, 1, m_Red, 420);
    PanelTextId(256, 225, 1, m_Red, 421);
  } else {
    PanelTextId(256, 303, 1, kWhite, 419);
    PanelTextId(33, 92, 0, kGrey, 412);
  }
}

void garage_Screen::DrawFormatQuestion() {
  char title[160];
  TitleLine(title, sizeof(title));
  Text(33, 39, 0, kGreen, title);
  const int first = g_Region == 2 ? 58 : 39, second = g_Region == 2 ? 39 : 58;
  PanelTextId(448, first, 1, kLightBlue, 414);
  PanelTextId(448, second, 1, kLightBlue, 444);
  DrawYesNo();
  PanelTextId(256, 303, 1, kWhite, 417);
  PanelTextId(33, 92, 0, kGrey, 413);
  PanelTextId(256, 206, 1, m_Red, m_CardPort == 1 ? 422 : 423);
}

void garage_Screen::DrawTransfer() {
  if (m_LoadMode) {
    PanelTextId(256, 256, 1, kWhite, 433);
    return;
  }
  PanelTextId(256, 256, 1, kWhite, m_CardPort == 1 ? 434 : 435);
  PanelTextId(256, 278, 1, kWhite, 436, 0.75f);
}

void garage_Screen::DrawFormatting() {
  PanelTextId(256, 256, 1, kWhite, m_CardPort == 1 ? 441 : 442);
  PanelTextId(256, 274, 1, kWhite, 443);
}

void garage_Screen::DrawMessage() {
  PanelTextId(256, 256, 1, m_Red, m_MessageText);
  if (m_MessageSecond != 0) PanelTextId(256, 274, 1, m_Red, m_MessageSecond);
  if (m_MessageNumber >= 0) {
    char number[16];
    std::snprintf(number, sizeof(number), " %i", m_MessageNumber);
    PanelText(256, 274, 0, m_Red, number);
  }
}

void garage_Screen::DrawTimedMessage() {
  PanelTextId(256, 256, 1, kWhite, m_MessageText);
  if (m_MessageSecond != 0) PanelTextId(256, 274, 1, kWhite, m_MessageSecond);
}
