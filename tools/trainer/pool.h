#pragma once
// A fixed set of threads that run one job at a time, each thread its own share.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace trainer {

class worker_pool_t {
 public:
  explicit worker_pool_t(int threads);
  ~worker_pool_t();
  worker_pool_t(const worker_pool_t &) = delete;
  worker_pool_t &operator=(const worker_pool_t &) = delete;

  int size() const { return int(workers_.size()) + 1; }
  // Runs job(t) for each t in [0, size()), t = 0 on the calling thread, and returns when
  // every one has ended.
  void run(const std::function<void(int)> &job);

 private:
  void work(int index);

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable started_, finished_;
  const std::function<void(int)> *job_ = nullptr;
  unsigned generation_ = 0;
  int running_ = 0;
  bool stopping_ = false;
};

}  // namespace trainer
