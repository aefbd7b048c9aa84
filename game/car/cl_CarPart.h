// A detachable body part of a client car (front wing "ffin", rear wing "bfin", nose
// "nose"): a client object under the piece's server id with its own LOD mesh instance.
// While attached the car places it every record; once detached the piece's own state
// records place it.
#pragma once

#include "render/mesh/LodMeshInstance.h"
#include "server/net/net_ClientObject.h"

class cl_Car;

class cl_CarPart : public net_ClientObject {
 public:
  // The instance of model name (an own copy for a ghost car), at the identity, with
  // that LOD scale; attached.
  cl_CarPart(const char* model, int privateCopy, float lodScale);
  ~cl_CarPart() override = default;

  void Update(float dt) override {}
  // A detached piece's record: position, rotation by columns, the surface triangle
  // (-1 unchanged); the lighting follows.
  void ReadState(net_MessageReader& reader) override;
  void Frame(float dt) override {}

  void SetName(const char* name) { m_pName = name; }
  // The car that made the piece; null once that car is gone (the piece then belongs to
  // the client's slot it sits in).
  cl_Car* Owner() const { return m_pOwner; }
  void SetOwner(cl_Car* car) { m_pOwner = car; }
  LodMeshInstance& Instance() { return m_Instance; }
  const LodMeshInstance& Instance() const { return m_Instance; }
  int Attached() const { return m_Attached; }
  void SetAttached(int attached) { m_Attached = attached; }

 private:
  cl_Car* m_pOwner = nullptr;
  LodMeshInstance m_Instance;
  int m_Attached = 1;
};
