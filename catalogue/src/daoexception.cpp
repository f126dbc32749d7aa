/*
 * Builds the database exception, keeping its message also as a std::string.
 */
#include "catalogue/daoexception.h"

CDaoException::CDaoException(const QString& message, int code)
    : m_strError(message), m_nRetCode(code), m_what(message.toStdString()) {}
