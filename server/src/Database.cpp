/*
 * Defines the pipeline's transaction statements and reads a cell's text as an integer, null as 0.
 */
#include "Database.h"

namespace scores {

const Sql kBegin{"BEGIN"};
const Sql kCommit{"COMMIT"};

std::int64_t Cell::Int() const { return null ? 0 : std::stoll(text); }

}  // namespace scores
