// The memory cards as the garage uses them: requests posted to the card manager, whose
// thread does the card work, and status read once a frame. Ports are the manager's, 0
// and 1 (the garage's card port less one). Every file is one of the manager's table
// files of the game's kind; the game gives the garage the manager behind this face,
// tests give it the same manager over host cards.
#pragma once

class garage_Card {
 public:
  virtual ~garage_Card() = default;
  virtual int IsCardPresent(int port) = 0;
  // The present flag as the last poll left it, without asking the card.
  virtual int PeekCardPresent(int port) = 0;
  virtual int IsFormatted(int port) = 0;
  virtual int IsIdle(int port) = 0;
  // Whether the last finished request failed.
  virtual int HasFailed() = 0;
  virtual int GetFreeBytes(int port) = 0;
  virtual void RequestLoad(int port, const char* name, void* buffer, int size) = 0;
  virtual void RequestSave(int port, const char* name, const void* data, int size) = 0;
  virtual void Cancel(int port) = 0;
  virtual void LoadIcon() = 0;
  virtual void FreeIcon() = 0;
  // Formats the card in the port.
  virtual void RequestFormat(int port) = 0;
  // A file name whose load succeeds exactly when the region's save directory exists.
  virtual const char* SaveDirectoryProbe() = 0;
};
