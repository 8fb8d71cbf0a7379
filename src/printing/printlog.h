#pragma once

#include <QLoggingCategory>

namespace velmo::printing {

// velmo.print: what printing did and why it fell back (never a customer's details).
Q_DECLARE_LOGGING_CATEGORY(lcPrint)

} // namespace velmo::printing
