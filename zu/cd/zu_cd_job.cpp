/*
 * Keeps a fixed array of job slots linked into a queue in order of arrival. A slot counts as a job
 * while func is not 0: zuCdSearchJob links a cleared slot behind the last job, zuCdStartJob sets
 * func and wakes the job thread, and zuCdKillJob unlinks it. Searching and unlinking take no lock,
 * so callers switch interrupts off around them.
 */
#include "zu/cd/zu_cd_job.h"

#include <cstring>

#include "platform/ee/ee_kernel.h"

namespace {

zuCdJobEnv jenv;

void clear(zuCdJob* job) {
    std::memset(static_cast<void*>(job), 0, sizeof *job);
}

}  // namespace

void zuCdJobInit() { std::memset(static_cast<void*>(&jenv), 0, sizeof jenv); }

zuCdJob* zuCdSearchJob(zuCdResult* result) {
    zuCdJob* slot = nullptr;
    for (zuCdJob& job : jenv.job) {
        // The loop goes on after a free slot is found, since a later slot may hold a job with the
        // same result block. A null result never clashes.
        if (job.func && result && job.result == result) return nullptr;
        if (!job.func && !slot) slot = &job;
    }
    if (!slot) return nullptr;
    zuCdJob* head = zuCdGetFirstJobList();
    zuCdJob* tail = nullptr;
    if (head) {
        // A queue holds at most four jobs; a longer chain means broken links,
        // and a job that cannot be put behind the last one would run out of turn.
        tail = head;
        int links = 0;
        while (tail->next_work && links < ZU_CD_JOB_N) {
            tail = tail->next_work;
            links++;
        }
        if (tail->next_work || tail == slot) return nullptr;
    }
    clear(slot);
    if (tail) {
        tail->next_work = slot;
        slot->prev_work = tail;
    }
    return slot;
}

zuCdJob* zuCdGetFirstJobList() {
    for (zuCdJob& job : jenv.job)
        if (job.func && !job.prev_work) return &job;
    return nullptr;
}

void zuCdKillJob(zuCdJob* job) {
    if (!job) return;
    if (job->prev_work) job->prev_work->next_work = job->next_work;
    if (job->next_work) job->next_work->prev_work = job->prev_work;
    job->func = 0;
    job->prev_work = nullptr;
    job->next_work = nullptr;
}

int zuCdCountJob() {
    int n = 0;
    for (const zuCdJob& job : jenv.job) n += job.func != 0;
    return n;
}

void zuCdStartJob(zuCdJob* job, int func_no, int block) {
    zuCdEnv* env = zuCdEnvAddress();
    job->block = block;
    // Fetching the function also clears it, so it applies to this one job.
    job->user_function = zuCdGetUserFunction();
    // Set after the other fields, because it makes the slot a job that zuCdGetFirstJobList can
    // return.
    job->func = func_no;
    SignalSema(env->job_sync_semaphore_id);
    if (block) WaitSema(env->job_end_semaphore_id);
}

void zuCdUserFunction(zuCdUserFunc func) { zuCdEnvAddress()->user_function = func; }

zuCdUserFunc zuCdGetUserFunction() {
    zuCdEnv* env = zuCdEnvAddress();
    zuCdUserFunc func = env->user_function;
    env->user_function = nullptr;
    return func;
}
