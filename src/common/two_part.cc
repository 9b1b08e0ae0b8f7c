#include "common/two_part.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace rvtmatch {
namespace {

// A thread that waits for one part at a time. `posted` counts the parts
// handed over, `finished` the parts completed; both change under `mutex`.
class Helper {
 public:
  Helper() : thread_([this] { Loop(); }) {}
  ~Helper() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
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
      ++posted_;
    }
    wake_.notify_one();
  }

  void WaitDone() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return finished_ == posted_; });
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    uint64_t seen = 0;
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || posted_ != seen; });
      if (posted_ == seen) return;  // stop, nothing pending
      seen = posted_;
      const PartTask task = task_;
      void* const context = context_;
      lock.unlock();
      task(context, 1);
      lock.lock();
      finished_ = seen;
      done_.notify_one();
    }
  }

  std::mutex user_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  PartTask task_ = nullptr;
  void* context_ = nullptr;
  uint64_t posted_ = 0;
  uint64_t finished_ = 0;
  bool stop_ = false;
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
  Helper* helper = TheHelper();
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
