// The client end of a race session: the client transport and server list, the
// connection state and the client index the server gave, the 96-entry handler table,
// the 512 slots of client-side objects by server object id, the output message area
// and the client's session clock. The game client (cl_GameClient) derives from it, fills
// most of the handler table and creates the objects.
//
// Connection: QuickConnect (or "cl connect") opens the transport, which sends
// msg_Connect at once; the server answers msg_ClientIndex, which stores the index and
// sends msg_ClientAck at once. From then on the client's traffic is its output area,
// sent once a frame by Update. While not connected Update sends nothing and Receive
// reads nothing.
#pragma once

#include <vector>

#include "server/net/net_MessageTypes.h"

class net_ClientObject;
class net_ClientTransport;
class net_Message;
class net_MessageReader;
class net_ServerList;

class net_Client {
 public:
  static constexpr int kObjectSlots = 512;
  static constexpr int kNoIndex = 255;
  using Handler = void (net_Client::*)(net_MessageReader& reader);

  // Connected 0, client index 255, clock 0, empty slots, a new cleared output area;
  // the handler table empty but for msg_ClientIndex, msg_Disconnected and msg_Text.
  // Publishes itself (Get) and registers "quick_connect", "connect" and "say" in
  // console zone "cl". Neither the transport nor the server list becomes the client's:
  // whoever made them destroys them.
  net_Client(net_ClientTransport* transport, net_ServerList* serverList);
  // Destroys every object left in the slots and the output area, and removes console
  // zone "cl".
  virtual ~net_Client();
  net_Client(const net_Client&) = delete;
  net_Client& operator=(const net_Client&) = delete;

  // The client most recently constructed (null once it is destroyed).
  static net_Client* Get();
  // host: a fresh machine has no client yet. On the server's start-up list.
  static void ForgetMachine();

  // The transport's Send with the same arguments.
  int SendToServer(int flag, const net_Message& message);
  // The pre-update of each frame: when connected, every controlled object's Update in
  // the controlled order, then the output area is sent (flag 1) if it holds anything,
  // and cleared.
  void Update(float dt);
  // When connected, one dispatch walk over what the transport delivers.
  void Receive();
  // The dispatch walk over a received run of entries, through this client's table.
  void Dispatch(net_MessageReader& reader);

  // "cl quick_connect", and the session set-up: the transport's Connect with the
  // server list's name; connected when it accepts. Returns 0.
  int QuickConnect(int argc, char** argv);
  // "cl connect [address]": see the source. Returns 0.
  int Connect(int argc, char** argv);
  // "cl say": does nothing. Returns 0.
  int Say(int argc, char** argv);

  // The session clock: the game time elapsed while not paused.
  float GetTime();
  // Holds (non-zero) or releases the clock; released, it continues from where it
  // stood.
  void SetPaused(int value);

  int IsConnected() const { return m_Connected; }
  int ClientIndex() const { return m_ClientIndex; }
  net_ClientTransport* Transport() const { return m_pTransport; }
  net_ServerList* ServerList() const { return m_pServerList; }
  net_Message* Output() const { return m_pOutput; }
  int Paused() const { return m_Paused; }
  // The pause word itself, for a reader that follows it (the podium ceremony).
  const int* PausedWord() const { return &m_Paused; }

  // The object in slot id; null for an empty slot and for an id outside 0..511.
  // mend: ids came from the server's records unchecked and indexed the 512 slots
  // directly; an id outside them now names no object.
  net_ClientObject* GetObject(int id) const { return id >= 0 && id < kObjectSlots ? m_Objects[id] : nullptr; }
  // Puts object in slot id; an id outside 0..511 is refused (returns 0, else 1).
  int SetObject(int id, net_ClientObject* object);
  // The ids of the objects this client controls, in player order.
  std::vector<int>& ControlledIds() { return m_ControlledIds; }
  // Whether the client has a rail camera: the race server's session screens send it its
  // target when they hide. The base has none.
  virtual int HasRailCamera() const { return 0; }

 protected:
  // Sets the handler of one type (a derived class's member, cast to Handler).
  void SetHandler(int type, Handler handler);
  void SetConnected(int connected) { m_Connected = connected; }

  // The empty default handler: reads nothing.
  void OnEmpty(net_MessageReader& reader) {}
  // msg_ClientIndex: stores the index, then sends msg_ClientAck {index} at once.
  void OnWelcome(net_MessageReader& reader);
  // msg_Disconnected: not connected any more.
  void OnDisconnected(net_MessageReader& reader);
  // msg_Text: read into 256 bytes and dropped.
  void OnText(net_MessageReader& reader);

 private:
  net_ClientTransport* m_pTransport;
  net_ServerList* m_pServerList;
  int m_Connected = 0;
  int m_ClientIndex = kNoIndex;
  Handler m_Handlers[kNetHandlerCount];
  net_ClientObject* m_Objects[kObjectSlots] = {};
  std::vector<int> m_ControlledIds;
  net_Message* m_pOutput;
  float m_Clock = 0.0f;
  float m_LastReading = 0.0f;
  int m_Paused = 0;
};
