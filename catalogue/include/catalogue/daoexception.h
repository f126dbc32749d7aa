#pragma once
// The database layer's exception: thrown by every record-set operation that fails,
// carrying the database engine's own message.
#include <QString>
#include <exception>
#include <string>

class CDaoException : public std::exception {
 public:
  explicit CDaoException(const QString& message, int code = 0);
  const char* what() const noexcept override { return m_what.c_str(); }

  QString m_strError;  // the engine's message
  int m_nRetCode;      // the engine's result code (0 when the layer itself refused)

 private:
  std::string m_what;
};
