#include "run/plan.h"

#include <cstdio>
#include <new>
#include <string>

#include "fft/tables.h"
#include "fftmul/samples.h"
#include "host/memory_advice.h"
#include "host/platform.h"
#include "host/texts.h"
#include "host/window.h"
#include "run/choice_count.h"

namespace tesmora {

namespace {

constexpr std::uint64_t kMemoryMargin = 20971520;  // 20 MiB
const char* NoMemory() { return Tr("メモリが不足です。"); }

// Megabytes, rounded up, for the texts.
unsigned long long Megabytes(std::uint64_t bytes) {
  return static_cast<unsigned long long>(bytes / 1048576 + (bytes % 1048576 != 0 ? 1 : 0));
}

// The refusal of a run that a cgroup's memory limit does not leave room for.
std::string LimitRefusal(const MemoryLimit& limit, std::uint64_t need) {
  // TRANSLATORS: the control file of the limit, the limit, what is in use,
  // what the run needs, all in MB.
  return Format(Tr("メモリが不足です。%sの制限%lluMBのうち%lluMBが使用中で、計算に要る%lluMBが残っていません。"),
                EscapeControls(limit.file).c_str(), Megabytes(limit.limit_bytes), Megabytes(limit.used_bytes),
                Megabytes(need));
}

// The three header lines: what the run computes, the memory, the start date.
void ShowPlan(Window& window, const Platform& platform, const RunState& plan,
              const MemoryStatus& memory) {
  std::string date = platform.date_text(platform.now());
  if (!date.empty() && date.back() == '\n') date.pop_back();

  const std::uint64_t total_mb = memory.total_bytes / 1048576 + 1;
  const std::uint64_t free_mb = memory.usable_bytes() / 1048576 + 1;
  const std::uint64_t kb = plan.estimate / 1024 + 1;
  const std::string memory_line =
      kb >= 10240
          ? Format(Tr("物理メモリ=%lluMB 空きメモリ=%lluMB 使用メモリ=%lluMB"),
                   static_cast<unsigned long long>(total_mb), static_cast<unsigned long long>(free_mb),
                   static_cast<unsigned long long>(kb / 1024 + 1))
          : Format(Tr("物理メモリ=%lluMB 空きメモリ=%lluMB 使用メモリ=%llukB"),
                   static_cast<unsigned long long>(total_mb), static_cast<unsigned long long>(free_mb),
                   static_cast<unsigned long long>(kb));
  const std::string plan_line =
      Format(Tr("円周率を%lld桁まで計算します。%d回のル－プとなります。"),
             static_cast<long long>(plan.digits), plan.loops_shown);

  window.ResetOutputArea();
  window.AppendLine(plan_line);
  window.AppendLine(memory_line);
  // TRANSLATORS: the date of the start; the Japanese line keeps a space after
  // it, as it has always been shown.
  window.AppendLine(Format(Tr("計算開始日時：%s "), date.c_str()));
}

// An uninitialised array of count elements, or nullptr when the memory is
// not there.
template <typename T>
std::unique_ptr<T[]> Obtain(std::size_t count) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

constexpr std::size_t kLine = 64;

// What the process needs beside the run's buffers: its code, libraries,
// stacks and the small allocations of the front end, as its peak resident
// memory shows them (about 7 MiB for the console program).
constexpr std::uint64_t kProcessBytes = std::uint64_t{8} << 20;

// Doubles of SampleA and SampleC: sample buffers that also hold two numbers
// of L + 4 words outside the products.
std::size_t TwoNumberSampleDoubles(int L) { return SampleBufferItch(L) + 2; }

// Obtains every buffer in the order of the run's table; false when any of
// them cannot be had.
bool ObtainBuffers(RunState* s) {
  const std::size_t L = static_cast<std::size_t>(s->L);
  if (!(s->index_table = Obtain<std::int32_t>(FftIndexTableItch(s->L)))) return false;
  if (!(s->trig_table = ObtainAligned(FftReversedTrigTableItch(s->L), 0))) return false;
  for (AlignedWords& number : s->numbers) {
    if (!(number = ObtainAlignedWords(L + 4))) return false;
  }
  if (!(s->parked = Obtain<std::uint16_t>(static_cast<std::size_t>(s->n)))) return false;
  if (!(s->SampleA = ObtainAligned(TwoNumberSampleDoubles(s->L), 1))) return false;
  if (!(s->SampleB = ObtainAligned(SampleBufferItch(s->L), 1))) return false;
  if (!(s->SampleC = ObtainAligned(TwoNumberSampleDoubles(s->L), 1))) return false;
  // The views as the iteration starts: a_0 in the first number, y0^4 in the
  // second, the scratch of the Newton iterations and squares in SampleC.
  s->A = s->numbers[0].get();
  s->T = s->numbers[1].get();
  s->W1 = reinterpret_cast<BigWord*>(s->SampleC.get());
  s->W2 = s->W1 + (L + 4);
  // The decimal text fits in SampleA: 4 n + 32 bytes of its 8 L + 16.
  if (s->holds_text) s->text = reinterpret_cast<char*>(s->SampleA.get());
  return true;
}

// Elements of size `size` before the storage's first line boundary that put
// element `lead` on the next one.
std::size_t Skip(int lead, std::size_t size) {
  const std::size_t per_line = kLine / size;
  return (per_line - static_cast<std::size_t>(lead)) % per_line;
}

// count elements of size `size` from element `lead` before a line boundary,
// as AlignedDelete describes; the element at index 0, or nullptr.
template <class T>
std::unique_ptr<T[], AlignedDelete<T>> ObtainLines(std::size_t count, int lead) {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  const std::size_t skip = Skip(lead, sizeof(T));
  const std::size_t bytes = (count + skip) * sizeof(T);
  const std::size_t alignment = bytes >= kHugePage ? kHugePage : kLine;
  void* base = ::operator new[](bytes, std::align_val_t{alignment}, std::nothrow);
  if (base == nullptr) {
    return std::unique_ptr<T[], AlignedDelete<T>>(nullptr, AlignedDelete<T>{lead, alignment});
  }
  if (alignment == kHugePage) AdviseHugePages(base, bytes);
  return std::unique_ptr<T[], AlignedDelete<T>>(static_cast<T*>(base) + skip,
                                                AlignedDelete<T>{lead, alignment});
}

}  // namespace

template <class T>
void AlignedDelete<T>::operator()(T* p) const {
  ::operator delete[](p - Skip(lead, sizeof(T)), std::align_val_t{alignment});
}
template struct AlignedDelete<double>;
template struct AlignedDelete<BigWord>;

// Requires 0 <= lead < 8.
AlignedDoubles ObtainAligned(std::size_t count, int lead) { return ObtainLines<double>(count, lead); }

AlignedWords ObtainAlignedWords(std::size_t count) { return ObtainLines<BigWord>(count, 0); }

void RunState::ReleaseSampleBuffers() {
  SampleA.reset();
  SampleB.reset();
  SampleC.reset();
  W1 = nullptr;
  W2 = nullptr;
  text = nullptr;
}

void RunState::ReleaseAll() {
  ReleaseSampleBuffers();
  for (AlignedWords& number : numbers) number.reset();
  parked.reset();
  A = T = U = P4 = Y2 = Y = nullptr;
  trig_table.reset();
  index_table.reset();
}

std::uint64_t MemoryNeed(int L) {
  const std::uint64_t l = static_cast<std::uint64_t>(L);
  return 4 * FftIndexTableItch(L) + 8 * FftReversedTrigTableItch(L) + 2 * (4 * (l + 4)) +
         2 * (l + 2) + 2 * (8 * TwoNumberSampleDoubles(L)) + 8 * SampleBufferItch(L) +
         kProcessBytes;
}

bool PlanRun(Window& window, const Platform& platform, RunState* state) {
  return PlanRun(window, platform, window.SelectedChoice(), PlanLines::kShown, state);
}

bool PlanRun(Window& window, const Platform& platform, int choice, PlanLines lines,
             RunState* state) {
  if (choice < 0 || choice > kLastChoice) {
    window.ShowMessageBox(Tr("桁数を設定してください。"), BoxKind::kWarning);
    return false;
  }

  state->choice = choice;
  state->b = choice + 12;
  state->L = int{1} << state->b;
  state->n = state->L + 2;
  state->digits = std::int64_t{4} * state->L;
  state->loops_shown = state->b / 2 + 1;
  state->estimate = MemoryNeed(state->L);

  // The need is known before anything is obtained, so a run that cannot fit
  // is refused without reserving gigabytes first.
  MemoryStatus memory;
  if (!platform.memory_status(&memory)) {
    window.ReportProblem(Tr("空きメモリを調べられません。メモリの検査を省きます。"));
    memory = MemoryStatus{};
  } else if (memory.limited() && state->estimate > memory.limit.room()) {
    // A cgroup's limit is a wall: the kernel kills the process that goes
    // beyond it, so it gets no margin, and the box names it.
    window.ShowMessageBox(LimitRefusal(memory.limit, state->estimate), BoxKind::kWarning);
    return false;
  } else if (state->estimate >= kMemoryMargin &&
             state->estimate - kMemoryMargin >= memory.available_bytes) {
    // estimate >= available + 20 MiB, formed so that nothing can wrap
    window.ShowMessageBox(NoMemory(), BoxKind::kWarning);
    return false;
  }

  if (!ObtainBuffers(state)) {
    state->ReleaseAll();
    window.ShowMessageBox(NoMemory(), BoxKind::kWarning);
    return false;
  }

  state->index_table[0] = 0;  // the FFT tables are not built yet
  if (lines == PlanLines::kShown) ShowPlan(window, platform, *state, memory);
  state->start_time = platform.now();
  state->start_ms = platform.monotonic_ms();
  return true;
}

}  // namespace tesmora
