// The file operations: the FileTable under the statement model.
#include <utility>

#include "host/files.h"
#include "host/host.h"
#include "host/host_impl.h"

namespace host {

// The table is made on first use; the Impl keeps it through type-erased handles,
// so a host that never touches a file carries no file code.
FileTable& Host::Impl::file_table() {
    if (!files) {
        files = std::make_shared<FileTable>();
        files->set_base_folder(program_folder);
        // A close gives up a read or write that could last: the process is ending.
        files->set_give_up_flag(&stop);
        files_close_all = [](FileTable& table) { table.close_all(); };
        files_set_base = [](FileTable& table, std::string folder) { table.set_base_folder(std::move(folder)); };
    }
    return *files;
}

void Host::file_open(const Text& name, FileMode mode, int32_t file_number) {
    if (impl_->error_pending()) return;
    int32_t error;
    {
        std::lock_guard lock(impl_->files_mutex);
        error = impl_->file_table().open(name, mode, file_number);
    }
    if (error > 0) raise_error(error);
}

void Host::file_close(int32_t file_number, bool one_file) {
    if (impl_->error_pending()) return;
    std::lock_guard lock(impl_->files_mutex);
    if (!impl_->files) return;  // nothing was ever opened
    if (one_file) impl_->files->close(file_number);
    else impl_->files->close_all();
}

void Host::file_line_input(int32_t file_number, Text& variable) {
    if (impl_->error_pending()) return;
    int32_t error;
    {
        std::lock_guard lock(impl_->files_mutex);
        error = impl_->file_table().line_input(file_number, variable);
    }
    if (error > 0) raise_error(error);
}

void Host::file_input_done() {}

void Host::file_print(int32_t file_number, const Text& text, bool line_end) {
    if (impl_->error_pending() || file_number < 0) return;
    int32_t error;
    {
        std::lock_guard lock(impl_->files_mutex);
        error = impl_->file_table().print(file_number, text, line_end);
    }
    if (error > 0) raise_error(error);
}

}  // namespace host
