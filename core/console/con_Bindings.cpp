/*
 * Maps key codes to bound command texts and turns input records into queued console commands. Each
 * of the 256 codes from -127 to 128 has a press slot and a release slot holding a copy in the
 * "bindings" pool. CmdBind and CmdUnbind turn a prefixed key name into a code and a half, then
 * SetPress or ClearPress replaces or frees the matching slots. Dispatch, ApplyInputRecords and
 * ApplyJoystickState read a key, mouse or joystick record and look up the matching half. Queue
 * then appends that binding, with any value as a suffix, to the command buffer, which the caller
 * runs. The bindings are made on the first Get; StartUp drops them without freeing.
 */
#include "core/console/con_Bindings.h"

#include <cstdio>
#include <cstring>

#include "core/console/con_CommandBuffer.h"
#include "core/memory/mem_Heap.h"
#include "core/memory/mem_Pool.h"

namespace {

// Null until the first Get; StartUp clears it without deleting.
con_Bindings* s_pBindings = nullptr;

// A null text is skipped, so unbound slots can be passed in freely.
void FreeText(char* text) {
  if (text != nullptr) con_Bindings::Pool().Free(text);
}

struct KeyName {
  const char* name;
  int code;
};

// The named keys. Codes -102 to -100 and -89 to -87 have no name. SEMICOLON exists
// because a ";" cannot be typed inside a command.
const KeyName kKeyNames[] = {
    {"ESCAPE", -126},    {"BACKSPACE", -125}, {"TAB", -124},        {"RETURN", -123},
    {"SPACE", -122},     {"LCTRL", -121},     {"RCTRL", -120},      {"LSHIFT", -119},
    {"RSHIFT", -118},    {"LALT", -117},      {"RALT", -116},       {"F1", -115},
    {"F2", -114},        {"F3", -113},        {"F4", -112},         {"F5", -111},
    {"F6", -110},        {"F7", -109},        {"F8", -108},         {"F9", -107},
    {"F10", -106},       {"F11", -105},       {"F12", -104},        {"PAUSE", -103},
    {"HOME", -99},       {"UPARROW", -98},    {"PGUP", -97},        {"LEFTARROW", -96},
    {"RIGHTARROW", -95}, {"END", -94},        {"DOWNARROW", -93},   {"PGDN", -92},
    {"INSERT", -91},     {"DEL", -90},        {"MOUSE1", -86},      {"MOUSE2", -85},
    {"MOUSE3", -84},     {"MOUSEX", -83},     {"MOUSEY", -82},      {"JOY1", -81},
    {"JOY2", -80},       {"JOY3", -79},       {"JOY4", -78},        {"JOY5", -77},
    {"JOY6", -76},       {"JOY7", -75},       {"JOY8", -74},        {"JOY9", -73},
    {"JOY10", -72},      {"JOY11", -71},      {"JOY12", -70},       {"JOY13", -69},
    {"JOY14", -68},      {"JOY15", -67},      {"JOY16", -66},       {"JOY17", -65},
    {"JOY18", -64},      {"JOY19", -63},      {"JOY20", -62},       {"JOY21", -61},
    {"JOY22", -60},      {"JOY23", -59},      {"JOY24", -58},       {"JOY25", -57},
    {"JOY26", -56},      {"JOY27", -55},      {"JOY28", -54},       {"JOY29", -53},
    {"JOY30", -52},      {"JOY31", -51},      {"JOY32", -50},       {"JOYX", -49},
    {"JOYY", -48},       {"JOYRUDDER", -47},  {"JOYTHROTTLE", -46}, {"AUX1", -45},
    {"AUX2", -44},       {"AUX3", -43},       {"AUX4", -42},        {"AUX5", -41},
    {"AUX6", -40},       {"AUX7", -39},       {"AUX8", -38},        {"AUX9", -37},
    {"SEMICOLON", 59},
};
// The count is fixed at compile time, so adding or removing a name must update it.
static_assert(sizeof kKeyNames / sizeof kKeyNames[0] == 85, "85 key names");

// These repeat the table's codes for the inputs the appliers look up; MOUSE1 and JOY1 start runs,
// so kMouse1 + 2 is MOUSE3 (-84) and kJoy1 + 31 is JOY32 (-50).
constexpr int kMouseX = -83;
constexpr int kMouseY = -82;
constexpr int kMouse1 = -86;
constexpr int kJoy1 = -81;
constexpr int kJoyX = -49;
constexpr int kJoyY = -48;
constexpr int kJoyRudder = -47;
constexpr int kJoyThrottle = -46;

// A one-character key name is that character's code, as a signed 8-bit key code.
int CharCode(char c) { return static_cast<s8>(c); }

}  // namespace

int con_KeyCode(const char* name) {
  if (name == nullptr || name[0] == '\0') return kNoKey;
  // The single-character test comes first, so a lone "-" is the character's own code (45), not a
  // prefix.
  if (name[1] == '\0') return CharCode(name[0]);
  if (name[0] == '*' || name[0] == '+' || name[0] == '-') {
    ++name;
    // Examples: "+a" gives 97, "-ESCAPE" gives -126 through the table, "*F1" gives -115.
    if (name[1] == '\0') return CharCode(name[0]);
  }
  for (const KeyName& k : kKeyNames) {
    if (std::strcmp(k.name, name) == 0) return k.code;
  }
  return kNoKey;
}

con_Bindings* con_Bindings::Get() {
  if (s_pBindings == nullptr) s_pBindings = new con_Bindings;
  return s_pBindings;
}

void con_Bindings::Destroy() {
  delete s_pBindings;
  s_pBindings = nullptr;
}

void con_Bindings::StartUp() {
  s_pBindings = nullptr;
  Pool().Forget();
}

mem_Pool& con_Bindings::Pool() {
  static mem_Pool pool("bindings");
  return pool;
}

con_Bindings::~con_Bindings() {
  for (int i = 0; i < kKeys; ++i) {
    FreeText(m_Press[i]);
    FreeText(m_Release[i]);
    m_Press[i] = m_Release[i] = nullptr;
  }
}

void con_Bindings::InitPool(int bytes) { Pool().Init(bytes); }

char* con_Bindings::Copy(const char* command) {
  const std::size_t bytes = std::strlen(command) + 1;
  // A size above 0x7FFFFFFF gives null, which leaves the half unbound.
  if (bytes > 0x7FFFFFFF) return nullptr;
  char* copy = static_cast<char*>(Pool().Alloc(static_cast<int>(bytes)));
  if (copy != nullptr) std::memcpy(copy, command, bytes);
  return copy;
}

void con_Bindings::SetPress(int key, const char* command, int half) {
  if (!Valid(key) || command == nullptr) return;
  const int i = Index(key);
  // kBoth sets both bits, so each half gets its own copy.
  if (half & kPress) Replace(m_Press[i], command);
  if (half & kRelease) Replace(m_Release[i], command);
}

void con_Bindings::Replace(char*& slot, const char* command) {
  // The new command may point into the slot's own text, for example a tail of PressCommand(key);
  // freeing the slot first would free the source.
  const bool insideOld =
      slot != nullptr && command >= slot && command <= slot + std::strlen(slot);
  if (!insideOld) {
    FreeText(slot);
    slot = Copy(command);
    return;
  }
  // The new command is (part of) the old text, which must outlive the copy.
  if (command == slot) return;
  const std::size_t bytes = std::strlen(command) + 1;
  // A heap copy holds the text while the old slot is freed; if the heap has no room, the old
  // binding stays.
  char* held = static_cast<char*>(Mem_Alloc(static_cast<int>(bytes)));
  if (held == nullptr) return;
  std::memcpy(held, command, bytes);
  FreeText(slot);
  slot = Copy(held);
  Mem_Free(held);
}

int con_Bindings::ClearPress(int key, int half) {
  if (!Valid(key)) return 0;
  const int i = Index(key);
  int had = 0;
  // The result is 1 if either addressed half had a text.
  if ((half & kPress) && m_Press[i] != nullptr) {
    FreeText(m_Press[i]);
    m_Press[i] = nullptr;
    had = 1;
  }
  if ((half & kRelease) && m_Release[i] != nullptr) {
    FreeText(m_Release[i]);
    m_Release[i] = nullptr;
    had = 1;
  }
  return had;
}

const char* con_Bindings::PressCommand(int key) const {
  // An out-of-range key gives null, which Queue ignores.
  return Valid(key) ? m_Press[Index(key)] : nullptr;
}

const char* con_Bindings::ReleaseCommand(int key) const {
  return Valid(key) ? m_Release[Index(key)] : nullptr;
}

namespace {

// The half a prefixed key name addresses: "*" both, "-" release, otherwise ("+" or
// none) press. A lone "-" or "*" is the character itself.
int HalfOf(const char* keyName) {
  // "+" falls through to press, as does a one-character name such as "-".
  if (keyName[0] == '*' && keyName[1] != '\0') return con_Bindings::kBoth;
  if (keyName[0] == '-' && keyName[1] != '\0') return con_Bindings::kRelease;
  return con_Bindings::kPress;
}

}  // namespace

int con_Bindings::CmdBind(int argc, char** argv) {
  // The command must arrive as one word, so a multi-word command is quoted. An unknown key is the
  // only case that returns 1.
  if (argc != 3) return 0;
  const int key = con_KeyCode(argv[1]);
  if (key == kNoKey) return 1;
  SetPress(key, argv[2], HalfOf(argv[1]));
  return 0;
}

int con_Bindings::CmdUnbind(int argc, char** argv) {
  if (argc != 2) return 0;
  const int key = con_KeyCode(argv[1]);
  if (key == kNoKey) return 0;
  ClearPress(key, HalfOf(argv[1]));
  return 0;
}

// Nothing to show; returns 0.
int con_Bindings::CmdKeyNames(int, char**) { return 0; }

int con_Bindings::CmdBindings(int, char**) { return 0; }

void con_Bindings::Queue(const char* command, const char* suffix) {
  if (command == nullptr) return;
  // mend: the command and its value were assembled in 64 bytes without a length
  // check. They are now assembled in a buffer that fits them. The queue splits what
  // it is given in place, so the stored binding itself is never handed over.
  const std::size_t commandLength = std::strlen(command);
  // The suffix must not be null.
  const std::size_t suffixLength = std::strlen(suffix);
  const std::size_t bytes = commandLength + suffixLength + 1;
  // Texts of up to 256 bytes, terminator included, are built on the stack and longer ones on the
  // heap. A copy is needed because Add writes terminators into the text where it splits at
  // semicolons.
  char local[256];
  char* text = local;
  if (bytes > sizeof local) {
    text = static_cast<char*>(Mem_Alloc(static_cast<int>(bytes)));
    if (text == nullptr) return;
  }
  std::memcpy(text, command, commandLength);
  std::memcpy(text + commandLength, suffix, suffixLength + 1);
  con_CommandBuffer::Get()->Add(text);
  // Each piece is copied into its own queue line, so the assembled text can be freed at once.
  if (text != local) Mem_Free(text);
}

void con_Bindings::Dispatch(const con_KeyRecord& record) {
  // A press queues its command even when it is a repeat; a record without bit 7 queues the release
  // command only when repeat is not 1.
  if (record.flags & 0x80) {
    Queue(PressCommand(record.key), "");
  } else if (record.repeat != 1) {
    Queue(ReleaseCommand(record.key), "");
  }
}

void con_Bindings::ApplyInputRecords(con_MouseRecord& record) {
  // mend: the entry count was used as it stood, so a damaged record (or journal) read
  // and wrote past its 64 entries. It is now kept within them.
  int count = record.count;
  // The count is clamped to 0..64, so entries, lastX and lastY are never indexed past their 64
  // slots.
  if (count < 0) count = 0;
  if (count > con_MouseRecord::kMaxEntries) count = con_MouseRecord::kMaxEntries;
  char value[32];
  for (int i = 0; i < count; ++i) {
    const con_MouseRecord::Entry& e = record.entries[i];
    switch (e.kind) {
      case 1:
        // Example: a = -5 appends " -5", so a MOUSEX binding "turn" queues "turn -5".
        std::snprintf(value, sizeof value, " %d", e.a);
        Queue(PressCommand(kMouseX), value);
        // Written at the entry's own index, not into a single slot.
        record.lastX[i] = e.a;
        break;
      case 2:
        std::snprintf(value, sizeof value, " %d", e.a);
        Queue(PressCommand(kMouseY), value);
        record.lastY[i] = e.a;
        break;
      case 3:
      case 4:
      case 5: {
        // Kinds 3 to 5 give the codes -86 to -84, MOUSE1 to MOUSE3.
        const int key = kMouse1 + (e.kind - 3);
        if (e.a & 0x80) {
          // Example: b = 7 gives " 7  +"; the tokeniser skips the extra blank, so the words are
          // "7" and "+".
          std::snprintf(value, sizeof value, " %d  +", e.b);
          Queue(PressCommand(key), value);
        } else {
          std::snprintf(value, sizeof value, " %d  -", e.b);
          Queue(ReleaseCommand(key), value);
        }
        break;
      }
      default:
        break;
    }
  }
}

void con_Bindings::ApplyJoystickState(con_JoystickRecord& record) {
  // Buttons are reported by level, every time a record is applied.
  for (int i = 0; i < 32; ++i) {
    if (record.buttons[i] != 0) {
      Queue(PressCommand(kJoy1 + i), "  +");
    } else {
      Queue(ReleaseCommand(kJoy1 + i), "  -");
    }
  }
  char value[32];
  std::snprintf(value, sizeof value, " %d", record.x);
  // X and Y are queued on every call, changed or not.
  Queue(PressCommand(kJoyX), value);
  std::snprintf(value, sizeof value, " %d", record.y);
  Queue(PressCommand(kJoyY), value);
  record.previousX = record.x;
  record.previousY = record.y;
  // Throttle and rudder are queued only when they differ from the record's previous fields, which
  // this method does not write.
  if (record.throttle != record.previousThrottle) {
    std::snprintf(value, sizeof value, " %d", record.throttle);
    Queue(PressCommand(kJoyThrottle), value);
  }
  if (record.rudder != record.previousRudder) {
    std::snprintf(value, sizeof value, " %d", record.rudder);
    Queue(PressCommand(kJoyRudder), value);
  }
}
