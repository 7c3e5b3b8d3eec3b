// dino-adserver: the house-ad and feedback server, and the commands that manage its ads.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

#include "tools/adserver/AdServer.h"
#include "tools/adserver/AdServerCli.h"

int main(int argc, char** argv) {
  // Each client connection is a file: take all the process may have, not the usual
  // soft limit of 1024.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  // Ctrl-C and SIGTERM are taken by one waiting thread rather than a handler, so
  // stopping the server needs no global state and runs outside signal context.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::atomic<bool> finished = false;
  std::thread waiter;
  auto onServing = [&](adserver::AdServer& server) {
    waiter = std::thread([&server, &stopSignals, &finished] {
      int signal = 0;
      sigwait(&stopSignals, &signal);
      if (finished) return;
      // The signal may come just before the server starts serving.
      while (!finished && !server.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      server.Stop();
    });
  };

  const std::vector<std::string> args(argv + 1, argv + argc);
  const int code = adserver::AdServerCli::Run(args, std::cout, std::cerr, onServing);
  finished = true;
  if (waiter.joinable()) {
    pthread_kill(waiter.native_handle(), SIGTERM);  // wakes the waiter if no signal came
    waiter.join();
  }
  return code;
}
