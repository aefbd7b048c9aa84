// Key bindings: a console command tied to a key, a mouse input or a joystick input.
//
// When a bound input is pressed or released, a copy of its command is queued on the
// command buffer; the caller then runs the buffer. Each key code has a press half and
// a release half. Bound texts live in the "bindings" pool; they are not saved.
//
// Key codes are signed 8-bit: a printable character is its own code ("a" is 97, the
// backquote 96), named keys have negative codes (con_KeyCode), -127 is no key.
//
// con::bind key command binds the press half; "+key" does the same, "-key" binds the
// release half and "*key" both. con::unbind takes the same prefixes.
#pragma once

#include "platform/ee/eetypes.h"

class mem_Pool;

inline constexpr int kNoKey = -127;

// The key code of a key name: a one-character name is that character; one leading
// "*", "+" or "-" is skipped; otherwise the names of the key table (ESCAPE, F1, MOUSEX,
// JOY12, SEMICOLON, ...), compared exactly. -127 for a null, empty or unknown name.
int con_KeyCode(const char* name);

// A key event's record.
struct con_KeyRecord {
  u8 flags;   // bit 7 set for a press
  s8 key;     // the key code
  u8 unused;
  u8 repeat;  // 1 for an automatic repeat
  u8 spare[4];
};
static_assert(sizeof(con_KeyRecord) == 8, "a key record is 8 bytes");

// A mouse event's record (little-endian ints).
struct con_MouseRecord {
  static constexpr int kMaxEntries = 64;
  struct Entry {
    s32 kind;  // 1 X movement, 2 Y movement, 3 to 5 buttons 1 to 3
    s32 a;     // the amount; for a button bit 7 is set while it is down
    s32 b;     // for a button the value passed on
  };
  Entry entries[kMaxEntries];
  s32 lastX[kMaxEntries];  // written by the applier
  s32 lastY[kMaxEntries];  // written by the applier
  s32 count;               // entries used
};
static_assert(sizeof(con_MouseRecord) == 1284, "a mouse record is 1284 bytes");

// A joystick event's record (41 little-endian ints).
struct con_JoystickRecord {
  s32 buttons[32];  // non-zero while held
  s32 unused;
  s32 rudder;
  s32 previousRudder;
  s32 throttle;
  s32 previousThrottle;
  s32 x;
  s32 y;
  s32 previousX;  // written by the applier
  s32 previousY;  // written by the applier
};
static_assert(sizeof(con_JoystickRecord) == 164, "a joystick record is 164 bytes");

class con_Bindings {
 public:
  enum Half { kPress = 1, kRelease = 2, kBoth = 3 };

  // The bindings, made on first use with every key unbound.
  static con_Bindings* Get();
  // Frees every bound text and the bindings (program exit).
  static void Destroy();
  // host: forgets the previous machine's bindings and "bindings" pool: they lay
  // in that machine's console memory and are dropped, not freed. Called by
  // con_Console::StartUp.
  static void StartUp();

  // Sets up the "bindings" pool.
  void InitPool(int bytes);

  // Replaces the command of one half (or both) of a key with a copy of command; when
  // the pool cannot hold the copy that half stays unbound.
  void SetPress(int key, const char* command, int half);
  // Frees one half's (or both halves') command; 1 when there was one, else 0.
  int ClearPress(int key, int half);
  const char* PressCommand(int key) const;
  const char* ReleaseCommand(int key) const;

  // con::bind keyName command (result 1 for an unknown key name) and con::unbind
  // keyName; con::keynames and con::bindings have nothing to show.
  int CmdBind(int argc, char** argv);
  int CmdUnbind(int argc, char** argv);
  int CmdKeyNames(int argc, char** argv);
  int CmdBindings(int argc, char** argv);

  // Queue the commands of an input record on the command buffer (they do not run it).
  void Dispatch(const con_KeyRecord& record);
  void ApplyInputRecords(con_MouseRecord& record);
  void ApplyJoystickState(con_JoystickRecord& record);

  static mem_Pool& Pool();

 private:
  static constexpr int kKeys = 256;  // key code + 127

  con_Bindings() = default;
  ~con_Bindings();
  static int Index(int key) { return key + 127; }
  static bool Valid(int key) { return Index(key) >= 0 && Index(key) < kKeys; }
  char* Copy(const char* command);
  void Replace(char*& slot, const char* command);
  // Queues command followed by suffix; nothing for a null command.
  static void Queue(const char* command, const char* suffix);

  char* m_Press[kKeys] = {};
  char* m_Release[kKeys] = {};
};
