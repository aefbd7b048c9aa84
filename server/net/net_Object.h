// The base of every server object that the server's 512-slot object table holds (the
// simulated entities derive from it).
#pragma once

class net_Message;
class net_MessageReader;

class net_Object {
 public:
  static constexpr int kNameSize = 64;

  net_Object() = default;
  net_Object(const net_Object&) = delete;
  net_Object& operator=(const net_Object&) = delete;
  virtual ~net_Object() = default;

  // Writes the object's msg_ObjectState record into a client's area.
  virtual void WriteState(net_Message& message) = 0;
  // Takes the payload of a msg_ObjectControl addressed to the object.
  virtual void TakeMessage(net_MessageReader& reader) = 0;

  const char* Name() const { return m_pName; }
  // The object's index in the server's object table (whoever registers it sets it).
  int ObjectIndex() const { return m_ObjectIndex; }
  // The word that starts at -1 (the simulated entities set it to 0).
  int Word() const { return m_Word; }
  void SetObjectIndex(int index) { m_ObjectIndex = index; }

 protected:
  const char* m_pName = "Unnamed";
  char m_NameBuffer[kNameSize] = {};  // a derived object's own name; sent as its name
  int m_Word = -1;
  int m_ObjectIndex = 0;
};
