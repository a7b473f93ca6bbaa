#pragma once
// A run-time failure as the handlers report it: a number and a description.
#include <QString>
#include <stdexcept>

class AppError : public std::runtime_error {
public:
    AppError(int number, const QString &description, int engineCode = 0, const QString &detail = QString())
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description),
          m_engineCode(engineCode), m_detail(detail) {}
    int number() const { return m_number; }
    const QString &description() const { return m_description; }
    // The database engine's own result code of a refused statement (0 when none).
    int engineCode() const { return m_engineCode; }
    // What a developer needs beyond the user's text: for a refused statement, its text
    // (values are always bound, so it holds none of them).
    const QString &detail() const { return m_detail; }

private:
    int m_number;
    QString m_description;
    int m_engineCode;
    QString m_detail;
};

// Error numbers the handlers tell apart.
namespace ErrorNumber {
constexpr int Database = -2147467259;   // a statement the database refused
constexpr int NetworkUser = -2147217842;
constexpr int UnknownServer = -2147220992;
constexpr int SubscriptOutOfRange = 9;
constexpr int ObjectNotSet = 91;
constexpr int InvalidUseOfNull = 94;
constexpr int Generic = 5;
constexpr int Overflow = 6;
constexpr int DivisionByZero = 11;
constexpr int TypeMismatch = 13;
constexpr int FileNotFound = 53;     // a program or file that is not there
constexpr int PathFileAccess = 75;
constexpr int InvalidPicture = 481;
}
