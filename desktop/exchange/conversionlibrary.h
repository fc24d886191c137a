#pragma once

// The conversion library as the program reaches it: bound by name at the
// first conversion and kept bound until the program ends. Tests put a fake in
// its place.

#include <QString>
#include <cstdint>
#include <exception>

namespace tv::exchange
{

// A failure of the exchange itself (not a conversion result), worded for the
// user: the library cannot be bound, the device location is unusable.
class ExchangeError : public std::exception
{
public:
    explicit ExchangeError(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}
    const QString& text() const { return m_text; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

class ConversionLibrary
{
public:
    enum class Function { DesktopToDevice, DeviceToDesktop };

    virtual ~ConversionLibrary() = default;
    // Calls one of the two functions with its five arguments and returns its
    // result code. Throws ExchangeError when it cannot be bound.
    virtual std::int32_t call(Function function, const char* desktopFile, const char* tableList,
                              std::int32_t sync, std::int32_t overwrite,
                              const char* deviceFile) = 0;
};

// The library "adofiltr", looked for beside the program and then on the
// system's library path.
class AdofiltrLibrary : public ConversionLibrary
{
public:
    std::int32_t call(Function function, const char* desktopFile, const char* tableList,
                      std::int32_t sync, std::int32_t overwrite, const char* deviceFile) override;
};

// The program-wide library; setConversionLibrary(nullptr) restores the real one.
ConversionLibrary& conversionLibrary();
void setConversionLibrary(ConversionLibrary* library);

// The program's two conversions: paths and table list in the system's narrow
// code page, synchronisation off, overwrite on. Return the result code of the
// library (see adofiltr.h); throw ExchangeError when it cannot be bound.
std::int32_t desktopToDevice(const QString& desktopFile, const QString& tableList,
                             const QString& deviceFile);
std::int32_t deviceToDesktop(const QString& desktopFile, const QString& tableList,
                             const QString& deviceFile);

} // namespace tv::exchange
