// Console entries: every tunable value and every typed command of the program.
//
// An entry is a named object in the one registry (con_FunctionSet), addressed as
// zone, two colons, name ("cam::next", "con::exec", "root::numcars"). Owners register
// their entries through con_Console when they are built and remove their zone before
// they go away. Zone and name are only pointed to: the texts must live as long as the
// entry (string constants, or a name buffer inside the owning object).
//
// Entries live in the console's "command" pool (set up by the registry's Init, sized in
// con_Console) and nowhere else: every entry class allocates through con_Function's
// own operator new. A full pool stops the program on the fatal error screen; before
// the pool is set up, new returns null (the caller then has no entry to register; see
// con_Console).
//
// A variable entry writes its variable's initial value when it is constructed. Its
// changed flag (often shared by all the variables of one owner) is raised whenever a
// script or the user writes the variable, never by registration; the owner polls and
// clears it.
#pragma once

#include <cstddef>

class inp_Control;
class mem_Pool;

// host: a pool hands out payloads behind a 20-byte header, 4 bytes off the 8-byte
// alignment that host objects holding pointers need. The console's objects are placed
// in a pool block through these two: the object starts at the first 8-byte boundary
// past the block's start, and the byte in front of it says how far that is.
void* Con_PoolNew(mem_Pool& pool, std::size_t size);
void Con_PoolDelete(mem_Pool& pool, void* object);
// Con_PoolNew for a pool whose overflow is fatal: when a set-up pool has no room, the
// program stops on the fatal error screen with the pool's name. Null only while the
// pool has no block yet.
void* Con_PoolNewOrStop(mem_Pool& pool, std::size_t size);

class con_Function {
 public:
  enum Kind {
    kPlain = 0,  // plain entry or control command
    kBool = 1,
    kInt = 2,
    kFloat = 3,
    kString = 4,
    kCommand = 5,
  };

  con_Function(const char* zone, const char* name);
  virtual ~con_Function();
  con_Function(const con_Function&) = delete;
  con_Function& operator=(const con_Function&) = delete;

  // The value as text, or a description of the entry. The base gives the name.
  virtual const char* Describe();
  // Runs the entry with the whole tokenised line; argv[0] is the word that named it.
  // The base does nothing and returns 0.
  virtual int Invoke(int argc, char** argv);

  int Kind() const { return m_Kind; }
  // A console variable (bool, int, float or string), as opposed to a command.
  bool IsVariable() const { return m_Kind >= kBool && m_Kind <= kString; }
  const char* Zone() const { return m_pZone; }
  const char* Name() const { return m_pName; }

  // Entries come from the "command" pool only. A full pool stops the program; a pool
  // not yet set up gives null, and the new-expression then builds nothing.
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p);

  // The "command" pool (set up by con_FunctionSet::Init, released by the console's
  // teardown).
  static mem_Pool& Pool();

 protected:
  int m_Kind = kPlain;

 private:
  const char* m_pZone;
  const char* m_pName;
};

// A bool variable bound to an int: "true" (exactly) sets it to 1, any other single
// value to 0, and any other number of values toggles it.
class con_BoolVar : public con_Function {
 public:
  con_BoolVar(const char* zone, const char* name, int* variable, int initial, int* changed);
  const char* Describe() override;  // "true" or "false"
  int Invoke(int argc, char** argv) override;

 private:
  int* m_pVariable;
  int* m_pChanged;
};

// An int variable: exactly one value word sets it (atoi).
class con_IntVar : public con_Function {
 public:
  con_IntVar(const char* zone, const char* name, int* variable, int initial, int* changed);
  const char* Describe() override;  // "%d", in one buffer shared by all int entries
  int Invoke(int argc, char** argv) override;

 private:
  int* m_pVariable;
  int* m_pChanged;
};

// A float variable: exactly one value word sets it (atof); the variable is written
// only when the value differs, the changed flag is raised either way.
class con_FloatVar : public con_Function {
 public:
  con_FloatVar(const char* zone, const char* name, float* variable, float initial, int* changed);
  const char* Describe() override;  // "%f", in one buffer shared by all float entries
  int Invoke(int argc, char** argv) override;

 private:
  float* m_pVariable;
  int* m_pChanged;
};

// A string variable over a caller's buffer of size bytes: exactly one value word is
// copied in, cut to size - 1 characters.
class con_StringVar : public con_Function {
 public:
  con_StringVar(const char* zone, const char* name, char* buffer, int size, const char* initial,
                int* changed);
  const char* Describe() override;  // the buffer
  int Invoke(int argc, char** argv) override;

 private:
  void Store(const char* text);

  char* m_pBuffer;
  int m_Size;
  int* m_pChanged;
};

// An entry that forwards to a console-bound input control.
class con_ControlCommand : public con_Function {
 public:
  con_ControlCommand(const char* zone, const char* name, inp_Control* control);
  const char* Describe() override;  // the control's Describe
  int Invoke(int argc, char** argv) override;  // the control's Set

 private:
  inp_Control* m_pControl;
};

// A typed command.
class con_Command : public con_Function {
 public:
  con_Command(const char* zone, const char* name);
  const char* Describe() override = 0;
  int Invoke(int argc, char** argv) override = 0;
};

// A command that calls a plain function and returns its result.
class con_CFunction : public con_Command {
 public:
  using Fn = int (*)(int argc, char** argv);
  con_CFunction(const char* zone, const char* name, Fn fn);
  const char* Describe() override;  // " : C function"
  int Invoke(int argc, char** argv) override;

 private:
  Fn m_Fn;
};

// A command that calls a member function of its owner and returns 0, whatever the
// member returned. One class per owning class.
template <class Owner>
class con_MemberFunction : public con_Command {
 public:
  using Member = int (Owner::*)(int argc, char** argv);
  con_MemberFunction(const char* zone, const char* name, Owner* owner, Member member)
      : con_Command(zone, name), m_pOwner(owner), m_Member(member) {}
  const char* Describe() override { return " : member con_Function"; }
  int Invoke(int argc, char** argv) override {
    (m_pOwner->*m_Member)(argc, argv);
    return 0;
  }

 private:
  Owner* m_pOwner;
  Member m_Member;
};
