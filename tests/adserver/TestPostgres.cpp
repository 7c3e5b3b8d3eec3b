/*
 * Runs a throwaway PostgreSQL server in a temporary folder and hands out databases on it. The
 * constructor finds the programs, runs initdb and pg_ctl as child processes and connects once; the
 * first step that fails leaves its reason in problem_, which makes Ok() false. owned_ decides who
 * stops the server: the owning object does so in its destructor, unless Detach has passed that
 * duty on through a state file for StopFromState to read later. An object from FromState borrows a
 * running server, so it can create databases but leaves the server up.
 */
#include "tests/adserver/TestPostgres.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The newest installed server programs: Debian keeps them out of PATH.
std::string FindBinaries() {
  std::vector<fs::path> found;
  // With the error code, a missing folder gives an empty loop instead of an exception, and the
  // fixed folders below get their turn.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec))
    if (fs::exists(entry.path() / "bin" / "initdb")) found.push_back(entry.path() / "bin");
  if (found.empty()) {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/local/pgsql/bin"})
      if (fs::exists(fs::path(dir) / "initdb") && fs::exists(fs::path(dir) / "pg_ctl")) return dir;
    return {};
  }
  // Compares the version folders as numbers: for ".../9/bin" and ".../15/bin" atoi gives 9 < 15,
  // so 15 ends up last and is picked. As text, "9" would sort after "15".
  std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
    return std::atoi(a.parent_path().filename().c_str()) < std::atoi(b.parent_path().filename().c_str());
  });
  return found.back().string();
}

// Runs a program (as `user` when not empty), its output into `logFile`; true on exit 0.
bool RunProgram(const std::string& user, std::vector<std::string> args, const std::string& logFile) {
  // The "--" ends runuser's own options, so that flags such as "-D" reach the wrapped program.
  // args[0] has to be a full path, since posix_spawn does not search PATH.
  if (!user.empty()) {
    std::vector<std::string> wrapped = {fs::exists("/usr/sbin/runuser") ? "/usr/sbin/runuser" : "/sbin/runuser", "-u",
                                        user, "--"};
    wrapped.insert(wrapped.end(), args.begin(), args.end());
    args = std::move(wrapped);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Appending keeps the output of initdb when pg_ctl writes to the same log. The dup2 must come
  // after this open, because it points stderr at the file just opened.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // These pointers lead into the strings of `args`, which must stay unchanged until the spawn; the
  // null entry ends the list.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ReadText(const std::string& path) {
  std::ifstream file(path);
  return std::string((std::istreambuf_iterator<char>(file)), {});
}

bool Answers(const std::string& address) {
  PGconn* conn = PQconnectdb(address.c_str());
  const bool ok = conn != nullptr && PQstatus(conn) == CONNECTION_OK;
  // A failed connection still has to be freed, and PQfinish accepts null.
  PQfinish(conn);
  return ok;
}

}  // namespace

TestPostgres::TestPostgres() {
  bin_ = FindBinaries();
  if (bin_.empty()) {
    problem_ = "PostgreSQL is not installed (no initdb under /usr/lib/postgresql); scripts/setup.sh installs it";
    return;
  }
  std::string pattern = (fs::temp_directory_path() / "dino-pg-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    problem_ = "cannot make a temporary folder";
    return;
  }
  folder_ = pattern;
  // Set as soon as the folder exists, so that after any later failure the destructor still removes
  // it.
  owned_ = true;
  // mkdtemp opens the folder to its creator alone, so the account that will run the server must
  // own it. Without root, runAs_ stays empty and programs run directly.
  if (::geteuid() == 0) {
    const passwd* account = ::getpwnam("postgres");
    if (account == nullptr) account = ::getpwnam("nobody");
    if (account == nullptr || ::chown(folder_.c_str(), account->pw_uid, account->pw_gid) != 0) {
      problem_ = "running as root with no unprivileged account to run PostgreSQL as";
      return;
    }
    runAs_ = account->pw_name;
  }
  const std::string log = folder_ + "/setup.log";
  const std::string data = folder_ + "/data";
  if (!RunProgram(runAs_,
                  {bin_ + "/initdb", "-D", data, "-U", "dino", "-A", "trust", "-E", "UTF8", "--no-locale", "--no-sync"},
                  log)) {
    problem_ = "initdb failed: " + ReadText(log);
    return;
  }
  // Only the socket in our own folder: no port is taken, nothing else can connect.
  const std::string options = "-k " + folder_ +
                              " -c listen_addresses='' -c fsync=off -c synchronous_commit=off"
                              " -c full_page_writes=off -c max_connections=300 -c shared_buffers=32MB";
  // "-w" waits up to 60 seconds for the server to be ready, so the connection check below can
  // follow at once.
  if (!RunProgram(
          runAs_,
          {bin_ + "/pg_ctl", "-D", data, "-l", folder_ + "/server.log", "-w", "-t", "60", "-o", options, "start"},
          log)) {
    problem_ = "pg_ctl start failed: " + ReadText(log) + ReadText(folder_ + "/server.log");
    return;
  }
  if (!Answers(Address("postgres"))) problem_ = "the server started but does not answer on " + folder_;
}

TestPostgres TestPostgres::FromState(const std::string& stateFile) {
  TestPostgres adopted{Adopted{}};
  std::ifstream state(stateFile);
  std::getline(state, adopted.folder_);
  // A missing state file leaves the folder empty, which counts as no server.
  if (adopted.folder_.empty() || !Answers(adopted.Address("postgres"))) {
    adopted.problem_ = "no shared server";
    adopted.folder_.clear();
  }
  return adopted;
}

// Clears owned_ in the source, so only one of the two objects stops the server.
TestPostgres::TestPostgres(TestPostgres&& other) noexcept
    : folder_(std::move(other.folder_)),
      bin_(std::move(other.bin_)),
      runAs_(std::move(other.runAs_)),
      problem_(std::move(other.problem_)),
      owned_(std::exchange(other.owned_, false)),
      databases_(other.databases_) {}

TestPostgres::~TestPostgres() {
  if (owned_) Stop();
}

void TestPostgres::Stop() {
  if (folder_.empty()) return;
  const std::string data = folder_ + "/data";
  // The server must be down before its folder goes. An immediate stop skips the clean shutdown,
  // which is no loss as the data is deleted next.
  if (fs::exists(data + "/postmaster.pid"))
    RunProgram(runAs_, {bin_ + "/pg_ctl", "-D", data, "-m", "immediate", "-w", "stop"}, "/dev/null");
  std::error_code ec;
  fs::remove_all(folder_, ec);
  folder_.clear();
}

std::string TestPostgres::Address(const std::string& database) const {
  // A host that starts with a slash is a socket folder to libpq, so the part before the database
  // name stays empty.
  return "postgresql:///" + database + "?host=" + folder_ + "&user=dino&connect_timeout=10";
}

std::string TestPostgres::NewDatabase() {
  if (!Ok()) return {};
  // The process id keeps test programs on one shared server apart, the counter the databases
  // within one: process 4711 gets dino_4711_1, then dino_4711_2.
  const std::string name = "dino_" + std::to_string(::getpid()) + "_" + std::to_string(++databases_);
  PGconn* conn = PQconnectdb(Address("postgres").c_str());
  bool made = false;
  if (conn != nullptr && PQstatus(conn) == CONNECTION_OK) {
    // The name is ours (digits and underscores), never outside input.
    PGresult* result = PQexec(conn, ("CREATE DATABASE " + name + " STRATEGY FILE_COPY").c_str());
    made = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
  }
  PQfinish(conn);
  return made ? Address(name) : std::string();
}

bool TestPostgres::Detach(const std::string& stateFile) {
  if (!Ok()) return false;
  std::ofstream state(stateFile, std::ios::trunc);
  state << folder_ << "\n" << bin_ << "\n" << runAs_ << "\n";
  // Ownership is given up only once the file is written; after a failed write the destructor still
  // stops the server.
  if (!state.flush()) return false;
  owned_ = false;
  return true;
}

// Reads the three lines in the order Detach writes them. It calls Stop directly, since an adopted
// object is not the owner. With no state file the folder name is empty, fails the prefix check and
// nothing is stopped.
void TestPostgres::StopFromState(const std::string& stateFile) {
  TestPostgres server{Adopted{}};
  std::ifstream state(stateFile);
  std::getline(state, server.folder_);
  std::getline(state, server.bin_);
  std::getline(state, server.runAs_);
  state.close();
  std::error_code ec;
  fs::remove(stateFile, ec);
  // Only a folder this helper made is removed.
  if (!fs::path(server.folder_).filename().string().starts_with("dino-pg-")) return;
  server.Stop();
}

// A failed start is kept too, so later calls report the same problem without trying again.
TestPostgres* TestPostgres::ForTests(std::string& problem) {
  // Made once per test program and kept to its end: every test's database lives on it.
  static std::unique_ptr<TestPostgres> server = [] {
#ifdef DINO_TEST_POSTGRES_STATE
    auto shared = std::make_unique<TestPostgres>(FromState(DINO_TEST_POSTGRES_STATE));
    if (shared->Ok()) return shared;
#endif
    return std::make_unique<TestPostgres>();
  }();
  if (!server->Ok()) {
    problem = "PostgreSQL could not be started: " + server->Problem();
    return nullptr;
  }
  return server.get();
}
