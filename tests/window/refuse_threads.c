// Preloaded into the real program: refuses with EAGAIN the k-th thread that the
// program itself starts through std::thread (k from ORVANE_REFUSE_THREAD), as a
// system without room for one more stack does. Address-space limits cannot stand
// in for this: which of the program and the graphics driver runs short first
// differs from machine to machine.
//
// Only the program's own threads count, whatever the libraries start: the call
// must come from libstdc++'s std::thread (Mesa starts its threads through its own
// code), and the thread's state object must be of a class made in the program
// (a library written in C++, such as OpenAL Soft from 1.20 on, has its own).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <link.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>

typedef int (*create_fn)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

static int counted;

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

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
    static create_fn real;
    if (real == NULL) {
        void* symbol = dlsym(RTLD_NEXT, "pthread_create");
        memcpy(&real, &symbol, sizeof real);
    }
    const char* k = getenv("ORVANE_REFUSE_THREAD");
    if (k != NULL && from_std_thread(__builtin_return_address(0)) && state_made_in_program(arg)) {
        if (__atomic_add_fetch(&counted, 1, __ATOMIC_SEQ_CST) == atoi(k)) return EAGAIN;
    }
    return real(thread, attr, start, arg);
}
