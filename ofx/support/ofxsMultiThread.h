// Spreading work over the host's worker threads.
#pragma once

namespace OFX {
namespace MultiThread {

class Processor {
 public:
  virtual ~Processor();
  // Runs on each of nThreads workers with its index.
  virtual void multiThreadFunction(unsigned int threadId, unsigned int nThreads) = 0;
  // Runs multiThreadFunction on nCPUs host workers (0: as many as the host has); a single
  // worker runs on the calling thread. The first exception of a worker is rethrown here.
  virtual void multiThread(unsigned int nCPUs = 0);
};

unsigned int getNumCPUs();
unsigned int getThreadIndex();
bool isSpawnedThread();

}  // namespace MultiThread
}  // namespace OFX
