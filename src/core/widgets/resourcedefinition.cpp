/*
 * Gives a form draft its title: the first draftTitleKeys field whose plain text is not blank after
 * trimming, else the translated untitledDraft text.
 */
#include "core/widgets/resourcedefinition.h"

#include "core/i18n/languageservice.h"
#include "core/widgets/jsonvalues.h"

namespace velmo::widgets {

QString ResourceDefinition::draftTitle(const QJsonObject &values) const {
    for (const QString &key : draftTitleKeys) {
        const QString text = plainText(values.value(key)).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return core::t(untitledDraft);
}

} // namespace velmo::widgets
