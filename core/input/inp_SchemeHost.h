// What a control scheme asks of the game around it. The schemes live in the engine core,
// under the race session's message layer and the game client, so they reach the client
// (its views, its cars, its pit board, the pause decision), the session's outgoing
// message area and the pause loop through this interface, which the game client fills
// in while it exists (inp_SchemeHost::Set). Without a host the schemes still read their
// devices but send and call nothing.
#pragma once

class inp_SchemeHost {
 public:
  virtual ~inp_SchemeHost() = default;

  // The host the schemes use, or null.
  static inp_SchemeHost* Get();
  // Installs the host (null removes it).
  static void Set(inp_SchemeHost* host);

  // Client-to-server message 15 (msg_ObjectControl) into the session client's output
  // area: object id, mode, steering, throttle, brake, flags, the sixth value.
  virtual void SendControl(int objectId, int mode, float steering, float throttle, float brake, int flags,
                           float sixth) = 0;
  // The client's view and car-choice operations for a local player.
  virtual void NextView(int player) = 0;
  virtual void PreviousView(int player) = 0;
  virtual void AskNextCar(int player) = 0;
  virtual void AskPreviousCar(int player) = 0;
  virtual void AskNextCarAlt(int player) = 0;
  virtual void AskPreviousCarAlt(int player) = 0;
  // The player camera's second view for a player: shown (1) or not (0), and whether it
  // is shown now.
  virtual void SetHeldView(int player, int on) = 0;
  virtual int IsHeldView(int player) = 0;
  // Whether the pause menu may open now, and the pause loop for a player.
  virtual int CanPause() = 0;
  virtual void PauseLoop(int player) = 0;
  // The pit-request button of the car of local player 0: held (1) or let go (0).
  virtual void PitRequestButton(int held) = 0;
  // The pit board, when the client shows one: select, down, up, or no button.
  virtual int HasPitBoard() = 0;
  virtual void PitBoardSelect() = 0;
  virtual void PitBoardDown() = 0;
  virtual void PitBoardUp() = 0;
  virtual void PitBoardRelease() = 0;
};
