// The game client's overlays of server messages: the server message's band (58) and
// the chequered-flag banner (60, put up by the race-event handler), which the
// classification page replaces (62).
#include "game/client/cl_GameClient.h"
#include "hud/screens/hud_SessionMessages.h"
#include "server/net/net_MessageReader.h"

void cl_GameClient::OnServerMessage(net_MessageReader& reader) {
  // The record's fields from the reader's position to the record's end.
  const int from = reader.Position();
  const int to = reader.RecordEnd() >= from ? reader.RecordEnd() : from;
  hud_ServerMessageRecord record;
  record.Read(reader.Data() + from, to - from);
  reader.SkipRecord();
  delete m_pServerMessage;
  m_pServerMessage = new hud_ServerMessage(record);
}

void cl_GameClient::DeleteMessageOverlays() {
  delete m_pBanner;
  m_pBanner = nullptr;
  delete m_pServerMessage;
  m_pServerMessage = nullptr;
}
