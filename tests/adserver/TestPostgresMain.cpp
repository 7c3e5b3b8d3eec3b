// Starts and stops the PostgreSQL server that a test run's ad-server tests share:
//   adserver_test_postgres start STATE   (a server that cannot start is reported and
//                                          the tests start their own or skip)
//   adserver_test_postgres stop STATE
#include <iostream>
#include <string>

#include "tests/adserver/TestPostgres.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: adserver_test_postgres start|stop STATE\n";
    return 2;
  }
  const std::string command = argv[1];
  const std::string state = argv[2];
  if (command == "stop") {
    TestPostgres::StopFromState(state);
    return 0;
  }
  if (command != "start") return 2;
  TestPostgres::StopFromState(state);  // one left behind by a run that was killed
  TestPostgres server;
  if (!server.Ok() || !server.Detach(state)) {
    std::cout << "PostgreSQL not started for the tests: " << server.Problem() << "\n";
    return 0;
  }
  std::cout << "PostgreSQL for the tests runs in " << server.Address("postgres") << "\n";
  return 0;
}
