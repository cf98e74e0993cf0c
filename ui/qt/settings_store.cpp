/*
 * Adapts QSettings, in the native format and user scope, to the SettingsStore interface, turning
 * each key into a Latin-1 QString and checking a value's stored type before converting it.
 */
#include "ui/qt/settings_store.h"

#include <QStringList>

namespace tessaro::ui {

namespace {

QString KeyOf(std::string_view key) {
  return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
}

}  // namespace

QtSettingsStore::QtSettingsStore()
    : m_settings(QSettings::NativeFormat, QSettings::UserScope,
                 QString::fromLatin1(SETTINGS_ORGANIZATION),
                 QString::fromLatin1(SETTINGS_APPLICATION)) {}

std::optional<std::int64_t> QtSettingsStore::Number(std::string_view key) const {
  // A settings file keeps every value as text: a number is one that reads whole as a number.
  const QVariant value = m_settings.value(KeyOf(key));
  // A value of any other type, such as a list, reads as absent rather than as 0.
  if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::Int &&
      value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::UInt)
    return std::nullopt;
  bool ok = false;
  const qlonglong number = value.toLongLong(&ok);
  // The text must parse whole: "42" gives 42, while "42x" or empty text gives nothing.
  if (!ok) return std::nullopt;
  return number;
}

std::optional<std::string> QtSettingsStore::Text(std::string_view key) const {
  const QVariant value = m_settings.value(KeyOf(key));
  // Only a string value is returned; a stored list or number yields nothing.
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  return value.toString().toStdString();
}

std::vector<std::string> QtSettingsStore::Texts(std::string_view key) const {
  // A list of one path reads back from the file as that path alone.
  const QVariant value = m_settings.value(KeyOf(key));
  // A value of any other type gives an empty vector, the same as a missing key.
  if (value.typeId() != QMetaType::QStringList && value.typeId() != QMetaType::QString) return {};
  std::vector<std::string> texts;
  for (const QString& text : value.toStringList()) texts.push_back(text.toStdString());
  return texts;
}

void QtSettingsStore::SetNumber(std::string_view key, std::uint32_t value) {
  // Widening to 64 bits keeps values above INT32_MAX positive when Number reads them back.
  m_settings.setValue(KeyOf(key), static_cast<qlonglong>(value));
}

void QtSettingsStore::SetText(std::string_view key, const std::string& value) {
  m_settings.setValue(KeyOf(key), QString::fromStdString(value));
}

void QtSettingsStore::SetTexts(std::string_view key, const std::vector<std::string>& values) {
  QStringList texts;
  for (const std::string& value : values) texts << QString::fromStdString(value);
  m_settings.setValue(KeyOf(key), texts);
}

}  // namespace tessaro::ui
