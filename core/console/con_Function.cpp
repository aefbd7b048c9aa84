/*
 * Implements the console entries and the pool placement they all rely on. Con_PoolNew asks for 8
 * bytes more than the object, moves the object to the next 8-byte boundary and records the shift
 * in the byte before it, so Con_PoolDelete can find the block again. con_Function's operator new
 * and delete send every entry through this pair and the "command" pool. Each variable class writes
 * its initial value on construction and, on a one-word write, updates the variable and raises the
 * owner's changed flag. Commands forward to a function or an input control.
 */
#include "core/console/con_Function.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/input/inp_Control.h"
#include "core/memory/mem_Pool.h"
#include "core/system/FatalErrorScreen.h"

#include <cstdint>

void* Con_PoolNew(mem_Pool& pool, std::size_t size) {
  // The cap keeps size + 8 within int, the type the pool allocates by.
  if (size > 0x7FFFFFF0) return nullptr;
  std::uint8_t* block = static_cast<std::uint8_t*>(pool.Alloc(static_cast<int>(size) + 8));
  if (block == nullptr) return nullptr;
  // shift runs from 1 to 8, never 0, so there is always a byte before the object to hold it. A
  // block at an address ending in 4 gives shift 4; an aligned block gives shift 8. The 8 extra
  // bytes cover either case.
  const int shift = 8 - static_cast<int>(reinterpret_cast<std::uintptr_t>(block) & 7);
  std::uint8_t* object = block + shift;
  object[-1] = static_cast<std::uint8_t>(shift);
  return object;
}

void* Con_PoolNewOrStop(mem_Pool& pool, std::size_t size) {
  void* object = Con_PoolNew(pool, size);
  // mend: a full "command" pool handed out no block and the entry was built at a null
  // address. A full pool now stops the program on the fatal error screen, naming the
  // pool: an entry left out would lose its setting without a word, and the pool is
  // sized so that the program's largest load fits with room to spare.
  if (object == nullptr && pool.Size() > 0) {
    FatalErrorScreen("Console: the \"%s\" pool is full (%d bytes)\n", pool.Name(), pool.Size());
  }
  return object;
}

void Con_PoolDelete(mem_Pool& pool, void* object) {
  if (object == nullptr) return;
  std::uint8_t* p = static_cast<std::uint8_t*>(object);
  // p[-1] is the shift Con_PoolNew stored, so this recovers the block's start; object must have
  // come from Con_PoolNew on this same pool.
  pool.Free(p - p[-1]);
}

// ---------------------------------------------------------------------------------------
// con_Function

con_Function::con_Function(const char* zone, const char* name) : m_pZone(zone), m_pName(name) {}

con_Function::~con_Function() = default;

const char* con_Function::Describe() { return m_pName; }

int con_Function::Invoke(int, char**) { return 0; }

mem_Pool& con_Function::Pool() {
  // A function-local static, so the pool object exists from its first use, even before any entry
  // is made; its name appears in the fatal message.
  static mem_Pool pool("command");
  return pool;
}

void* con_Function::operator new(std::size_t size) noexcept {
  // Because this is noexcept, a null return makes the new-expression skip the constructor and
  // yield null.
  return Con_PoolNewOrStop(Pool(), size);
}

void con_Function::operator delete(void* p) {
  Con_PoolDelete(Pool(), p);
}

// ---------------------------------------------------------------------------------------
// Variables

con_BoolVar::con_BoolVar(const char* zone, const char* name, int* variable, int initial,
                         int* changed)
    : con_Function(zone, name), m_pVariable(variable), m_pChanged(changed) {
  m_Kind = kBool;
  *m_pVariable = initial;
}

const char* con_BoolVar::Describe() { return *m_pVariable != 0 ? "true" : "false"; }

int con_BoolVar::Invoke(int argc, char** argv) {
  // Only a one-word write sets the value and raises the changed flag; a bare name or extra words
  // flip the variable and leave the flag alone.
  if (argc == 2) {
    *m_pVariable = std::strcmp(argv[1], "true") == 0 ? 1 : 0;
    if (m_pChanged != nullptr) *m_pChanged = 1;
  } else {
    *m_pVariable = *m_pVariable == 0 ? 1 : 0;
  }
  return 0;
}

con_IntVar::con_IntVar(const char* zone, const char* name, int* variable, int initial,
                       int* changed)
    : con_Function(zone, name), m_pVariable(variable), m_pChanged(changed) {
  m_Kind = kInt;
  *m_pVariable = initial;
}

const char* con_IntVar::Describe() {
  // 16 bytes hold the longest int text, "-2147483648", and its terminator. The buffer is static,
  // so each Describe on any int entry overwrites the previous text.
  static char s_Text[16];
  std::snprintf(s_Text, sizeof s_Text, "%d", *m_pVariable);
  return s_Text;
}

int con_IntVar::Invoke(int argc, char** argv) {
  if (argc == 2) {
    *m_pVariable = std::atoi(argv[1]);
    if (m_pChanged != nullptr) *m_pChanged = 1;
  }
  return 0;
}

con_FloatVar::con_FloatVar(const char* zone, const char* name, float* variable, float initial,
                           int* changed)
    : con_Function(zone, name), m_pVariable(variable), m_pChanged(changed) {
  m_Kind = kFloat;
  *m_pVariable = initial;
}

const char* con_FloatVar::Describe() {
  // "%f" of the largest float needs 47 characters.
  static char s_Text[64];
  std::snprintf(s_Text, sizeof s_Text, "%f", static_cast<double>(*m_pVariable));
  return s_Text;
}

int con_FloatVar::Invoke(int argc, char** argv) {
  if (argc == 2) {
    const float x = static_cast<float>(std::atof(argv[1]));
    // The changed flag is raised even when the new value equals the old one.
    if (*m_pVariable != x) *m_pVariable = x;
    if (m_pChanged != nullptr) *m_pChanged = 1;
  }
  return 0;
}

con_StringVar::con_StringVar(const char* zone, const char* name, char* buffer, int size,
                             const char* initial, int* changed)
    : con_Function(zone, name), m_pBuffer(buffer), m_Size(size), m_pChanged(changed) {
  m_Kind = kString;
  Store(initial != nullptr ? initial : "");
}

void con_StringVar::Store(const char* text) {
  // A size of 0 or less stores nothing. Example: size 8 and "abcdefghij" keep 7 characters,
  // "abcdefg", with the terminator at index 7.
  if (m_Size <= 0) return;
  std::size_t n = std::strlen(text);
  if (n > static_cast<std::size_t>(m_Size - 1)) n = static_cast<std::size_t>(m_Size - 1);
  // memmove allows the text to overlap the buffer.
  std::memmove(m_pBuffer, text, n);
  m_pBuffer[n] = '\0';
}

const char* con_StringVar::Describe() { return m_pBuffer; }

int con_StringVar::Invoke(int argc, char** argv) {
  if (argc == 2) {
    Store(argv[1]);
    if (m_pChanged != nullptr) *m_pChanged = 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------
// Commands

con_ControlCommand::con_ControlCommand(const char* zone, const char* name, inp_Control* control)
    : con_Function(zone, name), m_pControl(control) {}

const char* con_ControlCommand::Describe() { return m_pControl->Describe(); }

// The control's Set result becomes the command's result.
int con_ControlCommand::Invoke(int argc, char** argv) { return m_pControl->Set(argc, argv); }

con_Command::con_Command(const char* zone, const char* name) : con_Function(zone, name) {
  m_Kind = kCommand;
}

con_CFunction::con_CFunction(const char* zone, const char* name, Fn fn)
    : con_Command(zone, name), m_Fn(fn) {}

const char* con_CFunction::Describe() { return " : C function"; }

// Unlike con_MemberFunction, the function's return value is passed back to the caller.
int con_CFunction::Invoke(int argc, char** argv) { return m_Fn(argc, argv); }
