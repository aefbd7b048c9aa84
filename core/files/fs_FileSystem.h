// The file system: how every loader finds its files, by a relative name such as
// "tracks\monza.txt", through an ordered list of sources.
//
// The list starts with one directory source for the disc's root; the application
// mounts the pack archive "vantra_2001.wad" in front of it, so packed files win over
// loose ones. Main thread only.
#pragma once

#include <vector>

class fs_Source;
class io_Stream;

class fs_FileSystem {
 public:
  // The file system, built on first use with one directory source for the disc root.
  static fs_FileSystem& Get();
  // Frees every source and the list (program exit).
  static void Destroy();
  // host: forgets the previous machine's file system (its memory went with that
  // machine), so the next Get builds a fresh one. On the start routine's start-up list.
  static void StartUp();

  // A new stream over the file (the caller owns it), or null when no source has it.
  // Names beginning with "skins", "fife" or "tracks\grids" (any case), and the name
  // "tracks\defaultstrategy.txt", are asked of the first source only.
  io_Stream* Open(const char* name);
  // Open of name and extension joined.
  io_Stream* OpenWithExtension(const char* name, const char* extension);
  // The whole file in a new heap block (Mem_Free it), or null; *size receives its
  // length. Every source is asked in order.
  void* Load(const char* name, int* size);
  // Appends the names every source lists for directory, without case-insensitive
  // duplicates (the first stays). The names belong to the caller (Mem_Free each).
  void List(const char* directory, const char* pattern, std::vector<char*>& names);

  // Appends a directory source whose disc names are root + relative name.
  void AddDirectory(const char* root);
  // Mounts the pack of that name (opened through the sources present now) in front.
  void AddArchive(const char* name);
  // host: frees every source and keeps this one alone (the file system owns it), so
  // that no name reaches the disc; fuzz targets serve their input from memory so.
  void ReplaceSources(fs_Source* source);

  // Called with the name at every Open and Load when set.
  using Observer = void (*)(const char* name);
  void SetObserver(Observer observer) { m_Observer = observer; }

  // The console commands "source_dir" and "source_wad" (argv[0] is the command's
  // word): with one argument they call AddDirectory / AddArchive; with any other count
  // they do nothing. The program's entry registers them. Return 0.
  static int Cmd_SourceDir(int argc, char** argv);
  static int Cmd_SourceWad(int argc, char** argv);

 private:
  struct Node {
    Node* m_pNext;
    Node* m_pPrev;
    fs_Source* m_pSource;
  };

  fs_FileSystem();
  ~fs_FileSystem();
  void InsertFront(fs_Source* source);
  void InsertBack(fs_Source* source);
  void FreeSources();

  Node m_Sentinel;
  Observer m_Observer = nullptr;
};
