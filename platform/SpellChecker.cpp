#include "platform/SpellChecker.h"

namespace quillon::platform {

QStringList SpellChecker::wordsToCheck(const QString& text)
{
    QStringList words;
    QString run;
    bool touchesDigit = false;
    auto close = [&] {
        while (run.startsWith(u'\''))
            run.remove(0, 1);
        while (run.endsWith(u'\''))
            run.chop(1);
        if (!run.isEmpty() && !touchesDigit)
            words.append(run);
        run.clear();
        touchesDigit = false;
    };
    for (const QChar ch : text) {
        if (ch.isLetter() || ch.isMark() || ch.isSurrogate() || ch == u'\'' || ch == u'’') {
            run += ch == u'’' ? QChar(u'\'') : ch;
        } else if (ch.isDigit()) {
            touchesDigit = true;
        } else {
            close();
        }
    }
    close();
    return words;
}

} // namespace quillon::platform
