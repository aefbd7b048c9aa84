#include "sonra/commentary/SndEventTable.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/cd/cdvdman.h"
#include "platform/iop/iopkernel.h"
#include "sonra/SndFile.h"
#include "sonra/SndIopMem.h"
#include "sonra/engine/SndEngine.h"

namespace {

std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
int S16(const std::uint8_t* p) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8)); }

int Kind(const std::uint8_t* node) { return node[0] & 0xFE; }
int Children(const std::uint8_t* node) { return node[1]; }

constexpr int kSearchAttempts = 3;

}  // namespace

int SndEventTable_Check(const std::uint8_t* image, int size, int phraseCount, std::int32_t* roots) {
  if (image == nullptr || size < snd::kSndEventTabHeaderBytes) {
    iop::printf("sonra: eventtab.bin of %d bytes has no header\n", size);
    return -1;
  }
  // mend: the loader trusted every offset, count and index of the file and turned them
  // into pointers; each node is now checked to lie inside the image, every link and
  // child to name the start of a node, every phrase index to lie below the index's count
  // and every variable index below 233.
  std::vector<std::uint8_t> start(static_cast<std::size_t>(size / 4 + 1), 0);
  int count = 0;
  for (int at = snd::kSndEventTabHeaderBytes; at < size;) {
    if (size - at < snd::kSndNodeHeaderBytes || size - at < snd::kSndNodeHeaderBytes + 4 * Children(image + at)) {
      iop::printf("sonra: eventtab.bin node at %d runs past the end (%d bytes)\n", at, size);
      return -1;
    }
    start[static_cast<std::size_t>(at / 4)] = 1;
    if (image[at] & snd::kSndNodeRootMark) {
      if (count < snd::kSndSpeechEventCount) roots[count] = at;
      ++count;
    }
    at += snd::kSndNodeHeaderBytes + 4 * Children(image + at);
  }
  // mend: a root count other than 226 stopped the module in an endless loop; the files
  // are refused and the commentary stays off.
  if (count != snd::kSndSpeechEventCount) {
    iop::printf("sonra: eventtab.bin holds %d event roots, not %d\n", count, snd::kSndSpeechEventCount);
    return -1;
  }
  auto isNode = [&](std::uint32_t offset) {
    return offset % 4 == 0 && offset < static_cast<std::uint32_t>(size) && start[offset / 4] != 0;
  };
  for (int at = snd::kSndEventTabHeaderBytes; at < size; at += snd::kSndNodeHeaderBytes + 4 * Children(image + at)) {
    const std::uint8_t* node = image + at;
    const int kind = Kind(node);
    if (kind == snd::kSndNodeLink && !isNode(U32(node + 4))) {
      iop::printf("sonra: eventtab.bin link at %d leads to %u, not a node\n", at, U32(node + 4));
      return -1;
    }
    if (kind == snd::kSndNodePhrase && S16(node + 2) >= phraseCount) {
      iop::printf("sonra: eventtab.bin phrase %d at %d is not below the index's %d\n", S16(node + 2), at, phraseCount);
      return -1;
    }
    if (kind == snd::kSndNodeChoose && (S16(node + 2) < 0 || S16(node + 2) >= snd::kSndSpeechVariableCount)) {
      iop::printf("sonra: eventtab.bin choice at %d by variable %d\n", at, S16(node + 2));
      return -1;
    }
    for (int k = 0; k < Children(node); ++k) {
      const std::uint32_t child = U32(node + snd::kSndNodeHeaderBytes + 4 * k);
      if (child != 0 && !isNode(child)) {
        iop::printf("sonra: eventtab.bin child %d of the node at %d is %u, not a node\n", k, at, child);
        return -1;
      }
    }
  }
  return count;
}

int SndPhraseIndex_Check(const std::uint8_t* idx, int size) {
  if (idx == nullptr || size < snd::kSndIdxHeaderBytes) {
    iop::printf("sonra: comm.idx of %d bytes has no count\n", size);
    return -1;
  }
  // mend: the phrase count was not checked against the file's size, so a large count
  // read entries past the image.
  const std::uint32_t n = U32(idx);
  if (n > static_cast<std::uint32_t>((size - snd::kSndIdxHeaderBytes) / snd::kSndIdxEntryBytes)) {
    iop::printf("sonra: comm.idx names %u phrases in %d bytes\n", n, size);
    return -1;
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t offset = U32(idx + snd::kSndIdxHeaderBytes + snd::kSndIdxEntryBytes * i);
    if (offset % snd::kSndSectorBytes != 0) {
      iop::printf("sonra: comm.idx phrase %u starts at %u, not on a sector\n", i, offset);
      return -1;
    }
  }
  return static_cast<int>(n);
}

SndPhrase SndPhraseIndex_Entry(const std::uint8_t* idx, int i, std::uint32_t wadSector) {
  const std::uint8_t* e = idx + snd::kSndIdxHeaderBytes + snd::kSndIdxEntryBytes * i;
  return SndPhrase{wadSector + U32(e) / snd::kSndSectorBytes, 0, U32(e + 4)};
}

SndEventTable* SndEventTable_FromImages(int language, const std::uint8_t* eventtab, int eventtabSize,
                                        const std::uint8_t* idx, int idxSize, std::uint32_t wadSector) {
  const int n = SndPhraseIndex_Check(idx, idxSize);
  if (n < 0) return nullptr;
  std::int32_t roots[snd::kSndSpeechEventCount];
  if (SndEventTable_Check(eventtab, eventtabSize, n, roots) < 0) return nullptr;
  auto* table = static_cast<SndEventTable*>(SndIopMem_Alloc(static_cast<int>(sizeof(SndEventTable))));
  auto* image = static_cast<std::uint8_t*>(SndIopMem_Alloc(eventtabSize));
  auto* phrases = static_cast<SndPhrase*>(SndIopMem_Alloc(n * static_cast<int>(sizeof(SndPhrase))));
  // mend: exhausted module memory stopped the module in an endless loop; the commentary
  // is left off instead.
  if (table == nullptr || image == nullptr || (n > 0 && phrases == nullptr)) {
    SndIopMem_Free(table);
    SndIopMem_Free(image);
    SndIopMem_Free(phrases);
    return nullptr;
  }
  std::memcpy(image, eventtab, static_cast<std::size_t>(eventtabSize));
  for (int i = 0; i < n; ++i) phrases[i] = SndPhraseIndex_Entry(idx, i, wadSector);
  table->language = language;
  table->image = image;
  table->imageSize = eventtabSize;
  std::memcpy(table->roots, roots, sizeof roots);
  table->phrases = phrases;
  table->phraseCount = n;
  table->rootCount = snd::kSndSpeechEventCount;
  return table;
}

SndEventTable* SndCommentary_Load(int language) {
  if (language < 0 || language >= snd::kSndLanguageCount) {
    iop::printf("sonra: no commentary in language %d\n", language);
    return nullptr;
  }
  char folder[64];
  std::snprintf(folder, sizeof folder, "%s%s", snd::kSndCommentaryRoot, snd::kSndCommentaryFolders[language]);
  iop::sceCdDiskReady(0);
  char search[96];
  std::snprintf(search, sizeof search, "\\%scomm.wad;1", folder);
  for (char* c = search; *c != '\0'; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  sceCdlFILE wad{};
  bool found = false;
  for (int attempt = 0; attempt < kSearchAttempts && !found; ++attempt) found = iop::sceCdSearchFile(&wad, search) != 0;
  if (!found) {
    iop::printf("sonra: %s not found: no commentary\n", search);
    return nullptr;
  }
  char path[96];
  std::snprintf(path, sizeof path, "%seventtab.bin", folder);
  int tabSize = 0;
  auto* tab = static_cast<std::uint8_t*>(SndFile_ReadWhole(path, &tabSize));
  std::snprintf(path, sizeof path, "%scomm.idx", folder);
  int idxSize = 0;
  auto* idx = static_cast<std::uint8_t*>(SndFile_ReadWhole(path, &idxSize));
  SndEventTable* table = nullptr;
  if (tab == nullptr || idx == nullptr)
    iop::printf("sonra: the commentary files of %s cannot be read: no commentary\n", folder);
  else
    table = SndEventTable_FromImages(language, tab, tabSize, idx, idxSize, wad.lsn);
  SndIopMem_Free(tab);
  SndIopMem_Free(idx);
  return table;
}

void SndEventTable_Free(SndEventTable* table) {
  if (table == nullptr) return;
  SndIopMem_Free(const_cast<std::uint8_t*>(table->image));
  SndIopMem_Free(table->phrases);
  SndIopMem_Free(table);
}

namespace {

struct Walk {
  const SndEventTable* table;
  const std::int32_t* variables;
  SndPhraseList* list;
  int added;
  int visits;
  bool reported;
};

// The most nodes one evaluation visits: a tree whose branches lead back into it would
// otherwise fan out without end under the depth limit.
constexpr int kVisitLimit = 4096;

void Evaluate(Walk& w, std::uint32_t at, int depth) {
  // mend: a link or child leading back up the tree recursed without end; the walk stops
  // at a fixed depth.
  if (depth >= kSndTreeDepthLimit || ++w.visits > kVisitLimit) {
    if (!w.reported) iop::printf("sonra: speech tree deeper than %d nodes or of more than %d at %u\n", kSndTreeDepthLimit, kVisitLimit, at);
    w.reported = true;
    return;
  }
  const std::uint8_t* node = w.table->image + at;
  const int n = Children(node);
  auto child = [&](int k) { return U32(node + snd::kSndNodeHeaderBytes + 4 * k); };
  switch (Kind(node)) {
    case snd::kSndNodeLink: Evaluate(w, U32(node + 4), depth + 1); break;
    case snd::kSndNodePhrase: {
      const int phrase = S16(node + 2);
      if (phrase < 0 || phrase >= w.table->phraseCount) break;
      SndPhraseList* l = w.list;
      if (l->count >= kSndPhraseListSize) break;
      const SndPhrase& p = w.table->phrases[phrase];
      l->items[l->count] = SndPlayItem{p.sector, 0, p.size, 0};
      l->phrase[l->count] = phrase;
      l->parameters[l->count] = U32(node + 4);
      ++l->count;
      ++w.added;
      break;
    }
    case snd::kSndNodeChoose: {
      // mend: the variable's value chose a child without a check against the count (a
      // subject of 22 or -1 read past the node); a value outside the children says
      // nothing.
      const int value = w.variables[S16(node + 2)];
      if (value >= 0 && value < n && child(value) != 0) Evaluate(w, child(value), depth + 1);
      break;
    }
    case snd::kSndNodeRandom: {
      // mend: a random node without children divided by zero; it says nothing.
      if (n == 0) break;
      const std::uint32_t k = SndNoise_Get() % static_cast<std::uint32_t>(n);
      if (child(static_cast<int>(k)) != 0) Evaluate(w, child(static_cast<int>(k)), depth + 1);
      SndNoise_Set(SndNoise_Get() + 1);
      break;
    }
    case snd::kSndNodeSequence:
      for (int k = 0; k < n; ++k)
        if (child(k) != 0) Evaluate(w, child(k), depth + 1);
      break;
    default: break;
  }
}

}  // namespace

int SndPhraseTree_Evaluate(const SndEventTable* table, int event, const std::int32_t* variables, SndPhraseList* list) {
  if (table == nullptr || event < 0 || event >= snd::kSndSpeechEventCount) return 0;
  Walk w{table, variables, list, 0, 0, false};
  Evaluate(w, static_cast<std::uint32_t>(table->roots[event]), 0);
  for (int i = 0; i < list->count; ++i) list->pointers[i] = &list->items[i];
  list->list = SndPlayList{list->count, list->pointers};
  return w.added;
}
