#pragma once

#include <string>

// A PostgreSQL server for the ad server's tests, started from Debian's own packages:
// initdb into a fresh temporary folder, then pg_ctl, listening only on a unix socket in
// that folder. The server refuses to run as root, so under root (as in CI) it runs as
// an unprivileged account ("postgres" where the packages made it, else "nobody").
//
// A test run starts one for all its tests (adserver_test_postgres start STATE, as a
// CTest fixture; the tests know the state file by DINO_TEST_POSTGRES_STATE); a test
// program run on its own, without that server, starts one of its own.
class TestPostgres {
 public:
  /// Starts a server; Ok() tells whether it runs, Problem() why not.
  TestPostgres();
  /// Uses the server a state file describes, if it still answers.
  static TestPostgres FromState(const std::string& stateFile);
  ~TestPostgres();
  TestPostgres(TestPostgres&& other) noexcept;
  TestPostgres(const TestPostgres&) = delete;
  TestPostgres& operator=(const TestPostgres&) = delete;
  TestPostgres& operator=(TestPostgres&&) = delete;

  bool Ok() const { return !folder_.empty() && problem_.empty(); }
  const std::string& Problem() const { return problem_; }

  /// The libpq address of a database on the server ("postgres" is always there).
  std::string Address(const std::string& database) const;
  /// Makes a new, empty database and returns its address; empty on failure.
  std::string NewDatabase();

  /// Writes the state file and leaves the server running when this object goes.
  bool Detach(const std::string& stateFile);
  /// Stops the server a state file describes and removes its folder.
  static void StopFromState(const std::string& stateFile);

  /// For the tests: the server of this run (shared, or this program's own); null with
  /// the reason in `problem` when none can be started.
  static TestPostgres* ForTests(std::string& problem);

 private:
  struct Adopted {};
  explicit TestPostgres(Adopted) {}
  void Stop();

  std::string folder_;
  std::string bin_;
  std::string runAs_;
  std::string problem_;
  bool owned_ = false;
  int databases_ = 0;
};
