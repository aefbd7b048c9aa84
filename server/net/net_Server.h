// The server end of a race session: the server transport, the table of connected
// clients with one outgoing message area each, the 96-entry handler table, the
// 512-slot table of server objects by object index and the session clock. The race
// server (vantrasv_Server) derives from it.
//
// The session clock advances 1/60 s per simulation step. It is kept as a whole number
// of steps, and the seconds are derived from that count whenever they are read.
//
// One frame of the server (in the application's order): the clients' messages are
// received and dispatched (Receive), the simulation steps advance the clock
// (AdvanceClock), the objects' states are written into each active client's area,
// and Frame sends each client's area once and clears it.
#pragma once

#include <cstdint>
#include <vector>

#include "server/net/net_MessageTypes.h"

class net_Message;
class net_MessageReader;
class net_Object;
class net_ServerTransport;

// One connected client.
struct net_ClientSlot {
  int index = 0;               // the slot's own index
  std::uint64_t address = 0;   // the word the client sent in msg_Connect
  int active = 0;              // 1 while in use
  char* pName = nullptr;       // "Client <index>", 16 bytes on the heap
  net_Message* pArea = nullptr;  // the client's outgoing area
};

class net_Server {
 public:
  static constexpr int kMaxClients = 1;
  static constexpr int kObjectSlots = 512;
  static constexpr int kNoClient = 255;
  static constexpr int kStepsPerSecond = 60;
  using Handler = void (net_Server::*)(net_MessageReader& reader);

  // Takes ownership of the transport and opens it with address, name and maxPlayers;
  // one client slot, no objects, clock 0, one step per frame. Publishes itself (Get)
  // and registers "status" and "say" in console zone "sv". The flag is kept, unused.
  net_Server(net_ServerTransport* transport, const char* address, const char* name, int maxPlayers,
             int flag);
  // Destroys the transport, removes every client slot and console zone "sv".
  virtual ~net_Server();
  net_Server(const net_Server&) = delete;
  net_Server& operator=(const net_Server&) = delete;

  // The server most recently constructed (null once it is destroyed).
  static net_Server* Get();
  // host: a fresh machine has no server yet. On the server's start-up list.
  static void ForgetMachine();

  // The per-frame send: every active client's area that holds anything goes to the
  // transport (flag 1) and is cleared.
  virtual void Frame();

  // Takes the first free slot: its index, or 255 when every slot is in use.
  int AddClient(std::uint64_t address);
  // Frees an active slot; an inactive one (or an index outside the table) is left.
  void RemoveClient(int index);
  int MaxClients() const { return m_MaxClients; }
  int ClientCount() const { return m_ClientCount; }
  // The slot of that index; null outside the table.
  const net_ClientSlot* ClientSlot(int index) const;
  // The area of an active client; null for anything else.
  net_Message* ClientArea(int index) const;

  // The slot that holds the object already, else the first free one below limit (the
  // whole table by default); -1 when there is none.
  int RegisterObject(net_Object* object, int limit = kObjectSlots);
  // Puts the object into slot index, whatever the slot held; an index outside 0..511 is
  // refused (0). Returns 1 when placed.
  int SetObject(int index, net_Object* object);
  // Null for an empty slot and for an index outside 0..511.
  // mend: object indices from the clients' records indexed the 512 slots unchecked;
  // an index outside them now names no object.
  net_Object* GetObject(int index) const {
    return index >= 0 && index < kObjectSlots ? m_Objects[index] : nullptr;
  }
  void ClearObject(int index);

  // The transport's Send for one client's address (1 when sent).
  int SendTo(int client, int flag, const net_Message& message);
  // The message to every active client, unless it is empty.
  void Broadcast(int flag, const net_Message& message);
  // One dispatch walk over what the transport delivers.
  void Receive();
  // The dispatch walk over a received run of entries, through this server's table.
  void Dispatch(net_MessageReader& reader);
  // Clears every active client's area without sending it (a session restart).
  void ClearBuffers();

  // The clock, in seconds, from the step count.
  float Clock() const { return StepsToSeconds(m_Steps); }
  // The clock as a count of steps.
  std::int64_t ClockSteps() const { return m_Steps; }
  // Sets the clock to the step nearest to seconds.
  void SetClock(float seconds) { m_Steps = SecondsToSteps(seconds); }
  void SetClockSteps(std::int64_t steps) { m_Steps = steps; }
  float PauseTime() const { return StepsToSeconds(m_PauseSteps); }
  void SetPauseTime(float seconds) { m_PauseSteps = SecondsToSteps(seconds); }
  // Non-zero: saves the clock as the pause time. Zero: the clock goes back to the
  // pause time, which becomes 0. A clock of 0 saved is no pause at all.
  void SetPaused(int flag);
  int IsPaused() const { return m_PauseSteps != 0; }
  // One step: the clock moves on 1/60 s unless paused.
  void AdvanceClock();

  static float StepsToSeconds(std::int64_t steps);
  static std::int64_t SecondsToSteps(float seconds);

  float StepsPerFrame() const { return m_StepsPerFrame; }
  void SetStepsPerFrame(float steps) { m_StepsPerFrame = steps; }
  std::vector<int>& ControlledCars() { return m_ControlledCars; }
  net_ServerTransport* Transport() const { return m_pTransport; }

  // "sv status", "sv say": do nothing. Return 0.
  int CmdStatus(int argc, char** argv) { return 0; }
  int CmdSay(int argc, char** argv) { return 0; }

 protected:
  // Sets the handler of one type (a derived class's member, cast to Handler).
  void SetHandler(int type, Handler handler);
  // Writes msg_Text {text} into every active client's area.
  void SendTextToAll(const char* text);

  void OnEmpty(net_MessageReader& reader) {}
  // msg_Connect: a free slot takes the client and msg_ClientIndex {index} goes into its
  // area; with no slot free nothing happens.
  void OnConnect(net_MessageReader& reader);
  // msg_ClientAck: the index word is not used.
  void OnAck(net_MessageReader& reader);
  // msg_Disconnect: the client leaves; the clients still active are told
  // "<name> disconnected".
  void OnDisconnect(net_MessageReader& reader);
  // msg_Say: "<name>: <text>" to every active client.
  void OnSay(net_MessageReader& reader);

 private:
  net_ServerTransport* m_pTransport;
  Handler m_Handlers[kNetHandlerCount];
  int m_MaxClients = kMaxClients;
  int m_ClientCount = 0;
  net_ClientSlot m_Clients[kMaxClients];
  net_Object* m_Objects[kObjectSlots] = {};
  std::vector<int> m_ControlledCars;
  float m_StepsPerFrame = 1.0f;
  std::int64_t m_Steps = 0;
  std::int64_t m_PauseSteps = 0;
  [[maybe_unused]] int m_Flag;  // kept, not used
};
