// The garage screen: the player's car set-up page, reached before or during a session.
// Opened in the running game (Open), it stays up while the caller keeps ticking the game
// and polls its open flag and close countdown to see it close; the session screens of
// practice and qualifying open it this way.
//
// Here it is the words its callers read and write: the one screen (g_GarageScreen), its
// open flag and close countdown. The page itself (drawing, set-up rows, input, memory
// cards) is not part of the program yet.
#pragma once

class garage_Screen {
 public:
  // Closed; it becomes the one garage screen (g_GarageScreen).
  garage_Screen();
  // Clears g_GarageScreen when it names this screen.
  ~garage_Screen();
  garage_Screen(const garage_Screen&) = delete;
  garage_Screen& operator=(const garage_Screen&) = delete;

  // Opens the screen (close countdown 0); nothing when it is open.
  void Open();
  // Closes it; nothing when it is closed.
  void Close();

  int IsOpen() const { return m_Open; }
  // The page's drive-out word: the page is not there, so an open screen asks to drive
  // out at once.
  int DriveOut() const { return m_Open; }
  // Frames until the screen closes; 0 = not closing.
  int CloseCountdown() const { return m_CloseCountdown; }

  // host: a screen of an earlier machine is not the garage of this one. On the HUD's
  // start-up.
  static void ForgetMachine();

 private:
  int m_Open = 0;
  int m_CloseCountdown = 0;
};

// The garage screen, or null when there is none.
extern garage_Screen* g_GarageScreen;
