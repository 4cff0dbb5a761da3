#pragma once
#include <QString>
#include <exception>
#include <string>

// The program's error object: a number, the source that raised it and a description.
// Procedures raise it; the error trap of the event handler that started the work catches it
// and reports the description (see ErrorReport in the shell).
class AppError : public std::exception {
public:
    AppError(qint32 number, QString source, QString description)
        : number_(number), source_(std::move(source)), description_(std::move(description)),
          what_(description_.toStdString()) {}

    qint32 number() const { return number_; }
    const QString& source() const { return source_; }
    const QString& description() const { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }

    // Common error numbers and texts shared by several modules.
    static constexpr qint32 TypeMismatch = 13;
    static constexpr qint32 Overflow = 6;
    static constexpr qint32 InvalidArgument = 5;
    static AppError typeMismatch(const QString& source = QString())
    {
        return AppError(TypeMismatch, source, QStringLiteral("Type mismatch"));
    }
    static AppError overflow(const QString& source = QString())
    {
        return AppError(Overflow, source, QStringLiteral("Overflow"));
    }

private:
    qint32 number_;
    QString source_;
    QString description_;
    std::string what_;
};

// The executable's own name ("skelmar"), used as the first part of error sources.
QString executableName();
