// VIF0 and VIF1: the vector units' interfaces, which decode the VIF code stream that
// DMA channels 0 and 1 bring and unpack its data into the units' memories.
//
// Modelled: every VIF code: NOP, STCYCL, OFFSET, BASE, ITOP, STMOD, MSKPATH3, MARK,
// FLUSHE, FLUSH, FLUSHA, MSCAL, MSCALF, MSCNT, STMASK, STROW, STCOL, MPG, DIRECT,
// DIRECTHL and UNPACK (S, V2, V3, V4 of 32, 16 and 8 bits and V4-5; skipping and
// filling write cycles; the write mask with the row and column registers; the offset
// and difference modes; sign or zero extension; the FLG flag that adds TOPS on VIF1);
// VIF1's double buffering (BASE, OFFSET, TOPS, TOP and the swap at every MSCAL, MSCALF
// and MSCNT); the interrupt bit, which raises the VIF interrupt (INTC cause 4 or 5)
// after its command and stalls the VIF until FBRST.STC; FBRST reset, force break and
// stop; ERR.MII (ignore interrupt bits) and ERR.ME1 (skip invalid codes).
//
// host: the vector units run their programs to the end at once, so the waits of MSCAL,
// MPG and the FLUSH codes never wait. An invalid code (with ERR.ME1 clear), DIRECT data
// or MPG data that does not start at the alignment the hardware needs, and DIRECT on
// VIF0 are device faults: on the console they stall the VIF for good. Filling writes
// unpack the next element without consuming it; V3 formats take w from the element
// that follows in the same UNPACK's data (0 past its end).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace host::vif {

class Vif {
 public:
  explicit Vif(int index);

  int Index() const { return m_index; }

  // True when the VIF takes more data: not stalled and nothing held back.
  bool Accepting() const { return !Stalled() && m_held.empty(); }
  bool Stalled() const { return (m_stat & (kVss | kVfs | kVis)) != 0; }
  // True while a command waits for more of its data.
  bool MidCommand() const { return m_cmdActive; }

  // The DMA channel's words. phase is the position of words[0] in its quadword (0 for
  // data, 2 for the upper half of a DMA tag). Call only while Accepting(); words that
  // follow a stall are held and processed when the VIF is resumed.
  void Push(const std::uint32_t* words, std::size_t count, unsigned phase);

  // Called (once per resume) when a stall ends and the held words are done, so that
  // the DMA channel goes on.
  void SetResumeHandler(std::function<void()> handler) { m_onResume = std::move(handler); }

  // Registers at their console addresses (VIFn_STAT ... VIFn_C3).
  void WriteRegister32(std::uint32_t address, std::uint32_t value);
  std::uint32_t ReadRegister32(std::uint32_t address) const;

  // FBRST.RST and a fresh machine: registers, stalls and held data cleared.
  void Reset();

  static constexpr std::uint32_t kVss = 1u << 8, kVfs = 1u << 9, kVis = 1u << 10, kInt = 1u << 11,
                                 kEr1 = 1u << 13, kMrk = 1u << 6, kDbf = 1u << 7;

 private:
  void Process();
  bool StartCommand(std::uint32_t code, unsigned phase);
  // Runs the code that waited for its data: data holds its m_needWords words.
  void Execute(const std::uint32_t* data, std::size_t words);
  void Unpack(const std::uint32_t* data, std::size_t words);
  void DoubleBufferStep();
  void Invalid(const char* why);

  int m_index;
  std::uint32_t m_base = 0x10003800;

  // Held words (after a stall) and where the first of them sits in its quadword.
  std::vector<std::uint32_t> m_held;
  unsigned m_heldPhase = 0;
  // Words being processed now (a push or the held words).
  const std::uint32_t* m_in = nullptr;
  std::size_t m_inCount = 0;
  std::size_t m_inPos = 0;
  unsigned m_inPhase = 0;

  // The command waiting for its data.
  bool m_cmdActive = false;
  std::uint32_t m_code = 0;
  std::size_t m_needWords = 0;
  std::vector<std::uint32_t> m_data;
  std::size_t m_directLeft = 0;  // DIRECT: words still to send

  std::function<void()> m_onResume;

  // Registers.
  std::uint32_t m_stat = 0;
  std::uint32_t m_err = 0;
  std::uint32_t m_mark = 0;
  std::uint32_t m_cycle = 0;
  std::uint32_t m_mode = 0;
  std::uint32_t m_mask = 0;
  std::uint32_t m_lastCode = 0;
  std::uint32_t m_itops = 0, m_itop = 0;
  std::uint32_t m_vifBase = 0, m_ofst = 0, m_tops = 0, m_top = 0;
  std::uint32_t m_row[4]{};
  std::uint32_t m_col[4]{};
};

Vif& Vif0();
Vif& Vif1();

// A fresh machine: both VIFs reset.
void ResetVifs();

}  // namespace host::vif
