// The worker pool.

#include "pool.h"

namespace trainer {

worker_pool_t::worker_pool_t(int threads) {
  // Indices start at 1 because the thread calling run takes share 0; with one thread or fewer no
  // worker is started.
  for (int t = 1; t < threads; t++) workers_.emplace_back(&worker_pool_t::work, this, t);
}

worker_pool_t::~worker_pool_t() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  started_.notify_all();
  for (std::thread &worker : workers_) worker.join();
}

void worker_pool_t::run(const std::function<void(int)> &job) {
  {
    std::lock_guard lock(mutex_);
    job_ = &job;
    running_ = int(workers_.size());
    generation_++;
  }
  started_.notify_all();
  job(0);
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] { return running_ == 0; });
  job_ = nullptr;
}

void worker_pool_t::work(int index) {
  unsigned seen = 0;
  for (;;) {
    const std::function<void(int)> *job;
    {
      std::unique_lock lock(mutex_);
      // Comparing generations stops a worker from repeating a job it has done, and lets one that
      // was not yet waiting at the notification still find the new job.
      started_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
      job = job_;
    }
    (*job)(index);
    std::lock_guard lock(mutex_);
    if (--running_ == 0) finished_.notify_one();
  }
}

}  // namespace trainer
