// The garage screen: the full-screen car set-up page the player reaches before or during
// a session. A scrolling list of set-up items (garage_Tiles.h gives the rows); choosing
// one fades the list out toward a tile view with the part's pictures and values, where
// left and right step a value live on the car; accept keeps the change, back restores
// the set-up as it was when the tile opened. A side menu beside the list leaves the
// garage. One per-frame state machine runs in the screen's Draw, with the buttons of pad
// port 0 (or wheel 0 when player 1 drives with the wheel) turned into ten garage buttons
// with hold counting and auto-repeat.
//
// Used two ways: modal (Run opens it and runs frames until it closes) and open in the
// running game (Open; the caller keeps ticking and polls the open flag and the close
// countdown). At most one exists (g_GarageScreen). Without a host (the session screens'
// tests) it keeps only its open flag and countdown and draws nothing.
//
// States: 0 list and side menu, 1 list fading toward the tile, 2 tile view, 3 tile view
// fading toward the list; the memory-card pages (garage_Screen_Card.cpp): 4 port choice,
// 5 slot list, 7 confirmation, 8 format question, 9 message, 10 load or save under way,
// 11 formatting, 12 timed message. Input modes: 0 side menu, 1 list, 2 tile view, 3 port
// choice, 4 slot list, 6 confirmation, 7 format question, 8 message, 9 transfer, 10
// formatting, 11 timed message.
#pragma once

#include "hud/garage/garage_Slots.h"
#include "hud/garage/garage_Tiles.h"
#include "render/scene/scn_Renderable.h"

class cam_Camera;
class evt_Event;
class garage_Card;
class garage_Host;
class gfx_Texture;
class TextObject;

class garage_Screen : public scn_Renderable {
 public:
  static constexpr int kDevices = 4;  // pad ports 0 and 1, wheels 0 and 1 (wheel buttons: device 2)
  static constexpr int kButtons = 10;
  enum Button { kUp = 0, kDown, kLeft, kRight, kAccept, kBack, kSeq1, kSeq2, kSeq3, kSeq4 };
  static constexpr int kCloseFrames = 60;

  // Closed; it becomes the one garage screen. Owns the host.
  explicit garage_Screen(garage_Host* host = nullptr);
  ~garage_Screen() override;
  garage_Screen(const garage_Screen&) = delete;
  garage_Screen& operator=(const garage_Screen&) = delete;

  // Modal: opens, fades in and runs frames until the screen has closed; the close
  // countdown then reads 60 until the next Open.
  void Run();
  void Open();
  void Close();
  // The Draw slot, once a frame: Update(1).
  void Draw() override;
  // The state machine and, when paint is set, the page.
  void Update(int paint);
  void BindCar();

  // The garage's event handlers (installed while it is open) and the buttons.
  void OnPadEvent(int device, evt_Event* event);
  void OnWheelEvent(int device, evt_Event* event);
  // One event's button set, as the handlers take it: held[b] for the ten buttons.
  void DispatchButtons(int device, const int held[kButtons]);
  void OnUp();
  void OnDown();
  void OnLeft();
  void OnRight();
  void OnAccept();
  void OnBack();
  void OnSequenceButton(int key);

  // Opens a tile's view (pictures loaded); reopening the same tile keeps its value.
  void OpenTile(int tile);
  // Makes a record the car's set-up on both sides (car set-up, fuel, tyres, sound).
  void ApplySetup(const garage_SetupRecord& record);
  void ReadSetup(garage_SetupRecord& out);
  garage_TileContext TileContext();

  int IsOpen() const { return m_Open; }
  // Whether the car is to drive out of the garage now: a screen without its page (no
  // host) asks at once; one with its page closes when the player leaves it.
  int DriveOut() const { return m_pHost == nullptr ? m_Open : 0; }
  int CloseCountdown() const { return m_CloseCountdown; }
  int State() const { return m_State; }
  int InputMode() const { return m_InputMode; }
  int SelectedRow() const { return m_SelectedRow; }
  int SelectedValue() const { return m_SelectedValue; }
  int CurrentTile() const { return m_CurrentTile; }
  int SideChoice() const { return m_SideChoice; }
  float Blend() const { return m_Blend; }
  int HoldCount(int device, int button) const { return m_Hold[device][button]; }
  int HasCar() const { return m_CarBound; }
  garage_Host* Host() const { return m_pHost; }

  // The memory-card flow (side menu load and save).
  static constexpr int kSlots = 3;
  struct SlotEntry {
    int empty = 1;       // reading the slot's file failed (or has not been done)
    int headerRead = 0;  // a read of its header has finished
    garage_SlotHeader header = {};
  };
  void StartCardFlow(int load);
  void PrepareSlotList();
  void ScanSlots();
  void StartSave();
  void RunSave();
  void RequestSlotLoad();
  void StartFormat();
  void ShowMessage(int text, int second, int number);
  void ShowTimedMessage(int text, int second, int returnMode, int returnState);
  // "TRACK - TEAM - DRIVER" in capitals, "???" without them.
  void TitleLine(char* buffer, int size);

  int LoadMode() const { return m_LoadMode; }
  int CardPort() const { return m_CardPort; }
  int SelectedSlot() const { return m_SelectedSlot; }
  int TrackColumn() const { return m_TrackColumn; }
  int YesNo() const { return m_YesNo; }
  int MessageText() const { return m_MessageText; }
  int MessageSecond() const { return m_MessageSecond; }
  int ScanCount() const { return m_ScanCount; }
  const SlotEntry* Slots() const { return m_pSlots; }
  const garage_SlotFile& SlotBuffer() const { return m_SlotBuffer; }

  // host: a screen of an earlier machine is not the garage of this one.
  static void ForgetMachine();

 private:
  int Fresh() const;
  int Repeat() const;
  int FastRepeat() const;
  int HighestValue() const;
  void InstallHandlers();
  void LeaveTile(int keep);
  void DrawHeader();
  void DrawSetupList();
  void DrawSetupRow(int index, int y);
  void DrawSideMenu();
  void DrawTile();
  void DrawTileValue(int line, int firstY, const char* text, float fraction);
  void DrawTyreChoice();
  void Text(int x, int y, int align, unsigned colour, const char* text);
  void TextId(int x, int y, int align, unsigned colour, int id);
  void Sprite(gfx_Texture* texture, int x, int y, int w, int h, int u0, int v0, int u1, int v1, unsigned colour);
  void ReleaseDetails();
  // The card pages: the state machine's step (every frame) and the picture.
  garage_Card* Card();
  int ManagerPort() const { return m_CardPort - 1; }
  void UpdateCard(int paint);
  void TransferStep();
  int PostPendingLoad();
  void FormattingStep();
  void CardUp();
  void CardDown();
  void CardLeftRight(int direction);
  void CardAccept();
  void CardBack();
  void ResumeServer();
  void MarkTrackChanged();
  void PanelText(int x, int y, int align, unsigned colour, const char* text, float scale = 1.0f);
  void PanelTextId(int x, int y, int align, unsigned colour, int id, float scale = 1.0f);
  void DrawPortChoice();
  void DrawSlotList();
  void DrawConfirm();
  void DrawFormatQuestion();
  void DrawTransfer();
  void DrawFormatting();
  void DrawMessage();
  void DrawTimedMessage();
  void DrawYesNo();
  void MissingCardMessage();

  garage_Host* m_pHost;
  cam_Camera* m_pCamera = nullptr;
  gfx_Texture* m_pLogos = nullptr;
  gfx_Texture* m_pSidebar = nullptr;
  gfx_Texture* m_pDetail[2][8] = {};
  TextObject* m_pText = nullptr;
  TextObject* m_pPanelText = nullptr;
  unsigned m_Red;
  int m_CarBound = 0;
  float m_BrakeSum = 0.0f;
  int m_CloseCountdown = 0;
  int m_State = 0;
  int m_InputMode = 1;
  float m_Blend = 0.0f;
  int m_SavedHudMode = 0;
  int m_Open = 0;
  int m_SelectedRow = 0;
  float m_Scroll = 0.0f;
  int m_SideChoice = 0;
  int m_CurrentTile = -1;
  int m_SelectedValue = 0;
  int m_TileActive = 0;
  int m_Pulse = 0;
  float m_PictureFade = 0.0f;
  int m_Hold[kDevices][kButtons] = {};
  int m_Current = -1;
  int m_BackHeld[kDevices] = {};
  // Whether the current button's handler acted (a handler that did nothing for the
  // transition, closed or countdown reasons keeps its counter).
  int m_Acted = 0;

  // Frames drawn while open (the card pages' timers).
  int m_Frames = 0;
  // Card words.
  int m_LoadMode = 1;
  int m_CardPort = 1;
  int m_SelectedSlot = 0;
  int m_TrackColumn = 0;
  int m_SaveStep = 0;
  float m_SaveDeadline = 0.0f;
  int m_ScanIndex = -1;
  int m_ScanCount = 0;
  int m_YesNo = 1;
  int m_ListEntryFrame = 0;
  int m_MessageText = 0;
  int m_MessageSecond = 0;
  int m_MessageNumber = -1;
  int m_TimedEnd = 0;
  int m_ReturnMode = 0;
  int m_ReturnState = 0;
  int m_FormatWait = 0;
  // A save into a slot with a file loads that file first: 1 while that load is the
  // request under way.
  int m_SaveLoadsFirst = 0;
  // A request waiting for the port to be idle before it is posted.
  int m_TransferPending = 0;
  int m_FormatPending = 0;
  SlotEntry* m_pSlots = nullptr;
  garage_SlotFile m_SlotBuffer = {};
};

// The garage screen, or null when there is none.
extern garage_Screen* g_GarageScreen;

// The hidden-mode sequence: returns 1 when the key (a character '1' to '4') completes
// it. The position is one static for the whole program.
int garage_MatchPadSequence(int key);
// host: the matcher starts again at the sequence's beginning.
void garage_ResetPadSequence();
