#pragma once

// The program's Japanese texts installed in the test's application while an object of this
// class lives, as the window and the companion install them for a Japanese user.

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

namespace rendertest {

class JapaneseTexts {
public:
    JapaneseTexts() {
        m_loaded = m_translator.load(QStringLiteral(VORLAT_JA_QM));
        if (m_loaded) {
            QCoreApplication::installTranslator(&m_translator);
        }
    }
    ~JapaneseTexts() {
        if (m_loaded) {
            QCoreApplication::removeTranslator(&m_translator);
        }
    }
    JapaneseTexts(const JapaneseTexts&) = delete;
    JapaneseTexts& operator=(const JapaneseTexts&) = delete;

    bool loaded() const { return m_loaded; }

private:
    QTranslator m_translator;
    bool m_loaded = false;
};

} // namespace rendertest
