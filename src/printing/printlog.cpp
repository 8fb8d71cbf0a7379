/*
 * Defines the velmo.print logging category that printlog.h declares.
 */
#include "printing/printlog.h"

namespace velmo::printing {

Q_LOGGING_CATEGORY(lcPrint, "velmo.print")

} // namespace velmo::printing
