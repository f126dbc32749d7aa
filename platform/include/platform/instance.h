#pragma once
// A named per-user object held for the life of a process, the stand-in for a named
// file mapping: the first process that takes a name owns it until it ends (or
// releases it); the system frees it when the owner dies, even when it is killed.
//
// Mechanism: an exclusive lock on "<name>.lock" and a local socket "<name>" in the
// user's own folder $XDG_RUNTIME_DIR/playmoor (a private folder under the temporary
// folder when the variable is not set). A later process that finds the name taken
// connects to the socket and hands the owner one line of text (for the program:
// the window title to restore and raise). The owner accepts requests only from
// processes of its own user and hands them to its handler on the thread's event
// loop.
#include <QString>
#include <functional>
#include <memory>

namespace platform {

class NamedInstance {
 public:
  enum class Result {
    Acquired,       // this process owns the name now
    AlreadyExists,  // another process owns it
    Failed,         // the name could not be created
  };

  explicit NamedInstance(const QString& name);
  ~NamedInstance();  // releases the name when held
  NamedInstance(const NamedInstance&) = delete;
  NamedInstance& operator=(const NamedInstance&) = delete;

  // Takes the name when it is free. Needs a Qt application object for requests
  // to arrive.
  Result Acquire();
  bool Held() const;
  const QString& Name() const { return m_name; }

  // Called with each request while the name is held.
  void SetRequestHandler(std::function<void(const QString& request)> handler);

  // Sends one request to the owner of name and waits (up to timeoutMs) until the
  // owner has handled it. False when no owner could be reached.
  static bool SendRequest(const QString& name, const QString& request, int timeoutMs = 3000);

  // Whether an owner of name is listening now, without taking the name or waiting
  // for one that is still on its way (up to timeoutMs for one that is busy).
  static bool Answers(const QString& name, int timeoutMs = 1000);

  // The folder that holds the names of this user.
  static QString Folder();

 private:
  struct Impl;
  QString m_name;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
