#pragma once

// ファイルの診断: what the open source file holds, shown as a table, as kuvane-batch --inspect
// reports it.

#include <vector>

#include "app/host.h"
#include "encoding/inspection.h"
#include "workfiles/work_file_set.h"

namespace kuvane {

// The rows of the table for `report`, in the order of the report.
std::vector<ReportRow> InspectionRows(const encoding::InspectionReport& report);

// Reads the source file of `files` and shows its report. Throws FileError when it cannot be
// read.
void OnFileInspect(Host& host, const WorkFileSet& files);

}  // namespace kuvane
