// The base of the game's remote-call clients: building one loads its module onto the
// I/O processor and binds the module's remote-call service, so the derived client can
// call it through its client record (the sound client uses "iop/sonra.irx" and
// service 0x54321).
#pragma once

#include "platform/sif/sifrpc.h"

class iop_RpcClient {
 public:
  // Keeps the service id and the module's file name (cut to 127 characters), prepares
  // the I/O processor (iop_Modules::Get) and loads and binds through
  // iop_Modules::AddClient. A module that will not load, or a bind that fails, stops the
  // program on the fatal error screen.
  iop_RpcClient(const char* moduleFile, int serviceId);
  // Each derived client supplies its own destructor, which ends in this one.
  virtual ~iop_RpcClient() = 0;

  // Binds the service into the client record, asking again until the service's server
  // has answered. -> 1 once bound; a bind error stops the program.
  int Bind(int serviceId);

  const char* ModuleFile() const { return m_ModuleFile; }
  int ServiceId() const { return m_ServiceId; }
  // 1 once the module is loaded and the service bound.
  int IsBound() const { return m_Bound; }

 protected:
  static constexpr int kModuleFileSize = 128;

  sceSifClientData m_ClientData;  // the platform's client record; its server word is set by the bind
  int m_ServiceId;
  char m_ModuleFile[kModuleFileSize];
  int m_Bound;

  friend class iop_Modules;
};
