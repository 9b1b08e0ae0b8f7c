#include "common/two_part.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "common/kernel_path.h"

namespace rvtmatch {
namespace {

// How long a side waits by polling before it sleeps: about what a sleep
// and a wake-up cost. A longer poll catches more parts without a wake-up,
// but it burns the core for its whole length whenever the caller runs
// serial code between its parts (the matching's steps, the passes'
// bookkeeping), which was measured to cost more processor time (about a
// tenth of a run that finishes by wavelets) than the wake-ups it saves,
// for no gain in elapsed time. The poll spins with the processor's pause
// hint: yielding to the scheduler at each turn (a system call) was
// measured to slow the whole run down.
constexpr auto kPollTime = std::chrono::microseconds(10);

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Polls ready() until it holds or kPollTime has passed; returns ready().
template <typename Ready>
bool PollFor(Ready ready) {
  const auto until = std::chrono::steady_clock::now() + kPollTime;
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    for (int i = 0; i < 64; ++i) CpuRelax();
  }
  return true;
}

// A thread that waits for one part at a time. `posted` counts the parts
// handed over, `finished` the parts completed. Both are atomic so that
// either side can poll them; they change under `mutex` so that a side that
// sleeps on a condition variable cannot miss the change.
class Helper {
 public:
  Helper() : thread_([this] { Loop(); }) {}
  ~Helper() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_.store(true, std::memory_order_relaxed);
    }
    wake_.notify_one();
    thread_.join();
  }
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;

  // Serialises callers: a second caller does not wait but runs alone.
  bool TryAcquire() { return user_.try_lock(); }
  void Release() { user_.unlock(); }

  void Post(PartTask task, void* context) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      task_ = task;
      context_ = context;
      posted_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_one();
  }

  void WaitDone() {
    const uint64_t posted = posted_.load(std::memory_order_relaxed);
    auto done = [&] { return finished_.load(std::memory_order_acquire) == posted; };
    if (PollFor(done)) return;
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, done);
  }

 private:
  void Loop() {
    uint64_t seen = 0;
    for (;;) {
      auto pending = [&] { return posted_.load(std::memory_order_acquire) != seen; };
      PollFor([&] { return pending() || stop_.load(std::memory_order_relaxed); });
      PartTask task = nullptr;
      void* context = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stop_.load(std::memory_order_relaxed) || pending(); });
        if (!pending()) return;  // stop, nothing pending
        seen = posted_.load(std::memory_order_relaxed);
        task = task_;
        context = context_;
      }
      task(context, 1);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_.store(seen, std::memory_order_release);
      }
      done_.notify_one();
    }
  }

  std::mutex user_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  PartTask task_ = nullptr;
  void* context_ = nullptr;
  std::atomic<uint64_t> posted_{0};
  std::atomic<uint64_t> finished_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;  // last: starts after every other member exists
};

std::unique_ptr<Helper> StartHelper() {
  if (std::thread::hardware_concurrency() == 1) return nullptr;  // nothing to gain
  try {
    return std::make_unique<Helper>();
  } catch (const std::system_error&) {
    return nullptr;
  }
}

Helper* TheHelper() {
  static const std::unique_ptr<Helper> helper = StartHelper();
  return helper.get();
}

}  // namespace

void StartTwoPartHelper() { (void)TheHelper(); }

void RunInTwoParts(PartTask task, void* context) {
  Helper* helper = StraightforwardKernels() ? nullptr : TheHelper();
  if (helper == nullptr || !helper->TryAcquire()) {
    task(context, 0);
    task(context, 1);
    return;
  }
  helper->Post(task, context);
  task(context, 0);
  helper->WaitDone();
  helper->Release();
}

}  // namespace rvtmatch
