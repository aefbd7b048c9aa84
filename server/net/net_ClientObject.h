// The base of every client-side object of a session, kept in the client's 512 slots
// under its server object id.
#pragma once

class net_MessageReader;

class net_ClientObject {
 public:
  net_ClientObject() = default;
  net_ClientObject(const net_ClientObject&) = delete;
  net_ClientObject& operator=(const net_ClientObject&) = delete;
  virtual ~net_ClientObject() = default;

  // The client's pre-update, for every object it controls (dt in seconds): a car runs
  // its control step and writes its msg_ObjectControl.
  virtual void Update(float dt) = 0;
  // Reads the rest of a msg_ObjectState record, the reader standing after the id.
  virtual void ReadState(net_MessageReader& reader) = 0;
  // The game client's per-frame operation on every occupied slot (dt in seconds).
  virtual void Frame(float dt) = 0;

  const char* Name() const { return m_pName; }
  int Id() const { return m_Id; }
  void SetId(int id) { m_Id = id; }

 protected:
  const char* m_pName = "Unnamed";
  int m_Id = 0;  // the server object id
  int m_Word = 0;
};
