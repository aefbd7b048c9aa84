// The client end of a session's transport: how a client reaches its server. The
// loopback (net_LoopbackClientTransport) is the only implementation; the client and
// its server list are written against this interface alone.
#pragma once

#include <vector>

class net_Message;
class net_MessageReader;

// A server address record: 16 bytes, a text of at most 15 characters and its
// terminator.
struct net_Address {
  static constexpr int kSize = 16;
  char text[kSize];
};

class net_ClientTransport {
 public:
  net_ClientTransport() = default;
  net_ClientTransport(const net_ClientTransport&) = delete;
  net_ClientTransport& operator=(const net_ClientTransport&) = delete;
  virtual ~net_ClientTransport() = default;

  virtual const char* Name() = 0;
  // Fills addresses with the servers found under name.
  virtual void QueryServers(const char* name, std::vector<net_Address>* addresses) = 0;
  // Opens a connection to the address (null: the default server); non-zero when the
  // connection is accepted.
  virtual int Open(const net_Address* address) = 0;
  // Connects to the server of that name; non-zero when accepted.
  virtual int Connect(const char* name) = 0;
  virtual void Disconnect() = 0;
  // Hands over a copy of the message's committed entries; non-zero when sent. The flag
  // asks for reliable delivery on a network; the loopback ignores it.
  virtual int Send(int flag, const net_Message& message) = 0;
  // Gives the reader what the server has sent since the last receive; non-zero when
  // there was something.
  virtual int Receive(net_MessageReader& reader) = 0;
  // Fills addresses with what the server of that name reports about itself.
  virtual void ServerInfo(const char* name, std::vector<net_Address>* addresses) = 0;
  virtual void Reset() {}
};
