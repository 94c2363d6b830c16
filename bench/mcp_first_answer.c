// Starts each server of the command line ROUNDS times, in turn, and prints
// for each the median time from spawn to its answer to initialize and the
// median processor time (user and system) of a run that ends there: the
// server is started, answers initialize, and sees its input end. Processor
// time moves far less than wall time with other work on the machine.
//   usage: mcp_first_answer ROUNDS NAME=COMMAND... [--] NAME=COMMAND...
//   (each server is one shell-free command line; "--" separates servers)
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

static int by_value(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

static const char kInitialize[] =
    "{\"jsonrpc\":\"2.0\",\"id\":0,\"method\":\"initialize\",\"params\":{\"protocolVersion\":"
    "\"2025-06-18\",\"capabilities\":{},\"clientInfo\":{\"name\":\"load\",\"version\":\"1\"}}}\n";

// One start of `argv`: the seconds to the first answer line and the
// processor seconds of the whole run. False if it gave no answer.
static int one_start(char** argv, double* first_answer, double* processor) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return 0;
  const double started = now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close(in[1]);
    close(out[0]);
    execvp(argv[0], argv);
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  int answered = write(in[1], kInitialize, sizeof kInitialize - 1) == sizeof kInitialize - 1;
  char buffer[65536];
  size_t got = 0;
  while (answered) {
    const ssize_t n = read(out[0], buffer + got, sizeof buffer - got);
    if (n <= 0) {
      answered = 0;
      break;
    }
    got += (size_t)n;
    if (memchr(buffer, '\n', got) != NULL || got == sizeof buffer) break;
  }
  *first_answer = now() - started;
  close(in[1]);
  while (read(out[0], buffer, sizeof buffer) > 0) {
  }
  close(out[0]);
  struct rusage usage;
  int status;
  wait4(pid, &status, 0, &usage);
  *processor = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
               usage.ru_stime.tv_usec / 1e6;
  return answered;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: mcp_first_answer ROUNDS NAME=COMMAND... [-- NAME=COMMAND...]\n");
    return 2;
  }
  const int rounds = atoi(argv[1]);
  char** servers[16];
  int count = 0;
  servers[count++] = argv + 2;
  for (int i = 2; i < argc && count < 16; ++i) {
    if (strcmp(argv[i], "--") == 0) {
      argv[i] = NULL;
      servers[count++] = argv + i + 1;
    }
  }
  double* first = calloc((size_t)(count * rounds), sizeof(double));
  double* processor = calloc((size_t)(count * rounds), sizeof(double));
  char* names[16];
  for (int s = 0; s < count; ++s) {
    char* equals = strchr(servers[s][0], '=');
    if (equals == NULL) {
      fprintf(stderr, "mcp_first_answer: %s is not NAME=COMMAND\n", servers[s][0]);
      return 2;
    }
    *equals = '\0';
    names[s] = servers[s][0];
    servers[s][0] = equals + 1;
  }
  for (int r = 0; r < rounds; ++r) {
    for (int s = 0; s < count; ++s) {
      if (!one_start(servers[s], &first[s * rounds + r], &processor[s * rounds + r])) {
        fprintf(stderr, "mcp_first_answer: %s gave no answer\n", names[s]);
        return 1;
      }
    }
  }
  for (int s = 0; s < count; ++s) {
    qsort(first + s * rounds, (size_t)rounds, sizeof(double), by_value);
    qsort(processor + s * rounds, (size_t)rounds, sizeof(double), by_value);
    printf("%s first_ms=%.2f first_min_ms=%.2f processor_ms=%.2f\n", names[s],
           first[s * rounds + rounds / 2] * 1e3, first[s * rounds] * 1e3,
           processor[s * rounds + rounds / 2] * 1e3);
  }
  return 0;
}
