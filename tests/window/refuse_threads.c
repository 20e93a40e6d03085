// Preloaded into the real program: refuses threads with EAGAIN, as a system without
// room for one more stack (or at its limit of processes) does. Address-space limits
// cannot stand in for this: which of the program and the graphics driver runs short
// first differs from machine to machine.
//
// ORVANE_REFUSE_THREAD=k refuses the k-th thread that the program itself starts
// through std::thread, whatever the libraries start: the call must come from
// libstdc++'s std::thread (Mesa starts its threads through its own code), and the
// thread's state object must be of a class made in the program (a library written
// in C++, such as OpenAL Soft from 1.20 on, has its own).
//
// ORVANE_REFUSE_FROM=k refuses every thread from the k-th on, whoever asks for it:
// the graphics driver's, the sound library's and the program's alike, as a limit of
// processes does once it is reached.
//
// ORVANE_THREAD_COUNT=path appends to that file, at each call, the number of threads
// asked for so far and whose the thread is, "own" or "other": a test learns from it
// how many there are to refuse, and in which order they come.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef int (*create_fn)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

static int counted_own;
static int counted_all;

static int from_std_thread(const void* caller) {
    Dl_info info;
    return dladdr(caller, &info) != 0 && info.dli_fname != NULL && strstr(info.dli_fname, "libstdc++") != NULL;
}

// std::thread hands the new thread a pointer to its state, a polymorphic object:
// its first word leads to the vtable of a class instantiated where the thread was made.
static int state_made_in_program(void* state) {
    if (state == NULL) return 0;
    const void* vtable = *(const void* const*)state;
    Dl_info info;
    struct link_map* object = NULL;
    if (dladdr1(vtable, &info, (void**)&object, RTLD_DL_LINKMAP) == 0 || object == NULL) return 0;
    return object->l_name != NULL && object->l_name[0] == '\0';  // the main program has no name here
}

static void note_count(int n, int own) {
    const char* path = getenv("ORVANE_THREAD_COUNT");
    if (path == NULL) return;
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    char line[32];
    const int len = snprintf(line, sizeof line, "%d %s\n", n, own ? "own" : "other");
    if (write(fd, line, (size_t)len) != len) {
        // The count only informs; a test that reads a short file sees fewer threads.
    }
    close(fd);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
    static create_fn real;
    if (real == NULL) {
        void* symbol = dlsym(RTLD_NEXT, "pthread_create");
        memcpy(&real, &symbol, sizeof real);
    }
    const int own = from_std_thread(__builtin_return_address(0)) && state_made_in_program(arg);
    const int all = __atomic_add_fetch(&counted_all, 1, __ATOMIC_SEQ_CST);
    note_count(all, own);
    const char* from = getenv("ORVANE_REFUSE_FROM");
    if (from != NULL && all >= atoi(from)) return EAGAIN;
    const char* k = getenv("ORVANE_REFUSE_THREAD");
    if (k != NULL && own && __atomic_add_fetch(&counted_own, 1, __ATOMIC_SEQ_CST) == atoi(k)) return EAGAIN;
    return real(thread, attr, start, arg);
}
