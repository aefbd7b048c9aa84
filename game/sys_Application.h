// The application: the program's one application object and its globals.
//
// sys_Application is the base of the game's one application. Its constructor publishes
// the object in g_App, so that everything reaches it through sys_Application::Get. The
// quit word is the race loops' end flag: the "quit" and "exit" commands and
// SetSessionEnd set it, and every mode runner runs its race loop until it is non-zero
// and clears it again.
#pragma once

// The game's region: 0 Europe, 1 America, 2 Japan; 1 until the program's entry (a
// product code among its arguments, or the "region" command) or the front end sets
// it. It chooses the language list and default language, the fonts, the confirm
// button, the save directory and some race rules.
extern int g_Region;

class sys_Application {
 public:
  // Stores the title, clears the state and quit words and publishes the object in g_App.
  // Makes no kernel call: the one application is built by a static initialiser.
  explicit sys_Application(const char* title);
  virtual ~sys_Application();
  sys_Application(const sys_Application&) = delete;
  sys_Application& operator=(const sys_Application&) = delete;

  virtual void Run() = 0;
  virtual void Shutdown() {}

  // The one application (g_App).
  static sys_Application* Get();
  // host: a fresh machine's program starts in region 1 again, whatever the previous
  // machine of this process chose. The one application, built by a static initialiser,
  // outlives the machines and stays published. On the core's start-up list.
  static void StartUp();
  // Ends the session: stores value in the quit word.
  void SetSessionEnd(int value);

  int State() const { return m_State; }
  int Quit() const { return m_Quit; }
  void SetQuit(int quit) { m_Quit = quit; }
  int Render() const { return m_Render; }
  void SetRender(int render) { m_Render = render; }
  const char* Title() const { return m_pTitle; }

 private:
  int m_State = 0;  // 1 once a session was made, 2 after "join_multiplayer"
  int m_Quit = 0;
  int m_Render = 0;
  const char* m_pTitle;
};

extern sys_Application* g_App;
