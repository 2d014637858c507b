// BatchPipeline: order of the work, batches going round, work that throws, and a pipeline
// destroyed while its worker is busy and batches wait in the queue.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/BatchPipeline.h"

namespace quillory {
namespace {

using ::testing::ElementsAre;

struct Batch {
  std::vector<int> values;
};

// The ids of the batches the worker worked on, in its order; read after the worker has ended.
struct WorkLog {
  std::vector<int> ids;
};

TEST(BatchPipelineTest, WithOneBatchInFlightEveryBatchIsWorkedInOrderAndComesBackAsLeft) {
  WorkLog log;
  BatchPipeline<Batch> pipeline(1, [&log](Batch& batch) {
    log.ids.push_back(batch.values.back());
    batch.values.push_back(-batch.values.back());  // what take() must hand back
  });
  Batch first = pipeline.take();
  EXPECT_TRUE(first.values.empty());
  first.values.reserve(64);
  const int* buffer = first.values.data();
  first.values.push_back(1);
  pipeline.hand(std::move(first));
  for (int id = 2; id <= 5; ++id) {
    Batch batch = pipeline.take();  // waits for the worker: it is the only batch
    ASSERT_EQ(batch.values.size(), 2u);
    EXPECT_EQ(batch.values[1], -(id - 1));
    EXPECT_EQ(batch.values.data(), buffer);  // the same buffer, with its capacity
    batch.values.assign({id});
    pipeline.hand(std::move(batch));
  }
  pipeline.finish();
  EXPECT_THAT(log.ids, ElementsAre(1, 2, 3, 4, 5));
}

TEST(BatchPipelineTest, WorkThatThrowsStopsTheWorkAndFinishRethrowsIt) {
  WorkLog log;
  BatchPipeline<Batch> pipeline(2, [&log](Batch& batch) {
    log.ids.push_back(batch.values.front());
    if (batch.values.front() == 2) throw std::runtime_error("batch 2 failed");
  });
  // More batches than are in flight: the filling side keeps getting batches back after the
  // failure, and none of them is worked on any more.
  for (int id = 1; id <= 6; ++id) {
    Batch batch = pipeline.take();
    batch.values.assign({id});
    pipeline.hand(std::move(batch));
  }
  try {
    pipeline.finish();
    FAIL() << "finish() did not rethrow the failure of the work";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "batch 2 failed");
  }
  EXPECT_THAT(log.ids, ElementsAre(1, 2));
}

// The state letter of a thread of this process ('R' running, 'S' sleeping, ...).
char threadState(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

TEST(BatchPipelineTest, DestroyingWithoutFinishSkipsTheQueuedBatchesAndEndsTheWorker) {
  WorkLog log;
  std::atomic<bool> busy = false;
  std::atomic<bool> destroying = false;
  std::atomic<pid_t> destroyer = 0;
  auto pipeline = std::make_unique<BatchPipeline<Batch>>(4, [&](Batch& batch) {
    log.ids.push_back(batch.values.front());
    if (batch.values.front() != 1) return;
    busy = true;
    // Busy with the first batch until the calling thread sleeps in the destructor: by then it
    // has told the worker to skip the rest, and all it does is wait for the worker to end.
    while (!destroying || threadState(destroyer) != 'S')
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  for (int id = 1; id <= 4; ++id) {
    Batch batch = pipeline->take();
    batch.values.assign({id});
    pipeline->hand(std::move(batch));
  }
  while (!busy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The filling side gave up: the pipeline goes without finish(), as in unwinding.
  destroyer = static_cast<pid_t>(syscall(SYS_gettid));
  destroying = true;
  pipeline.reset();
  EXPECT_THAT(log.ids, ElementsAre(1));
}

}  // namespace
}  // namespace quillory
