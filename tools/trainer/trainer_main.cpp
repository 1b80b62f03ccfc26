// velmora_trainer: trains the network on data-generator files, exports it as
// an image and its text form, and checks the image with the engine's own
// forward pass.
//
//   velmora_trainer train --data FILE [--data FILE ...] [options]
//   velmora_trainer export --resume CHECKPOINT --out IMAGE [--text FILE] [--data FILE ...]
//   velmora_trainer check --image IMAGE --data FILE [--data FILE ...] [--resume CHECKPOINT]
//
// The last --validation records of the data (default 1%) are held out.
// Options:
//   --epochs N  --batch N  --lr X  --final-lr X  --warmup N  --threads N  --seed N
//   --score-weight X   1 = the teacher's score only, 0 = the game result only
//   --scale X          sigmoid scale in internal units (default 400)
//   --resume FILE      continue from a checkpoint (parameters and Adam state)
//   --init-from IMAGE  start from an existing network image
//   --quantised-forward 1  train through the rounded parameters and the
//                      engine's truncations (fine-tuning before export)
//   --checkpoint FILE  written after every epoch
//   --out IMAGE  --text FILE  --name TEXT  --author TEXT
//   --max-positions N  use only the first N records
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "nn/network.h"
#include "tools/trainer/float_network.h"
#include "tools/trainer/network_check.h"
#include "tools/trainer/training.h"
#include "tools/trainer/training_data.h"

namespace {

struct options {
  std::string command;
  std::vector<const char*> data;
  int64_t validation = -1;
  int64_t max_positions = 0;
  training_settings s;
  const char* resume = nullptr;
  const char* init_from = nullptr;
  const char* out = nullptr;
  const char* text = nullptr;
  const char* image = nullptr;
  const char* name = "750-s_eval-65";
  const char* author = "Corvin Mayle & Tobin Hask";
};

void usage() {
  std::fprintf(stderr,
               "usage: velmora_trainer train --data FILE [--data FILE ...] [--epochs N] [--batch N] [--lr X]\n"
               "         [--final-lr X] [--warmup N] [--threads N] [--seed N] [--score-weight X] [--scale X]\n"
               "         [--validation N] [--max-positions N] [--resume CHECKPOINT | --init-from IMAGE]\n"
               "         [--quantised-forward 0|1] [--checkpoint FILE] [--out IMAGE] [--text FILE]\n"
               "         [--name TEXT] [--author TEXT]\n"
               "       velmora_trainer export --resume CHECKPOINT --out IMAGE [--text FILE] [--data FILE ...]\n"
               "       velmora_trainer check --image IMAGE --data FILE [--data FILE ...] [--resume CHECKPOINT]\n");
}

int parse(int argc, char** argv, options* o) {
  if (argc < 2) return 0;
  o->command = argv[1];
  if (o->command != "train" && o->command != "export" && o->command != "check") return 0;
  for (int i = 2; i < argc; ++i) {
    const char* a = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "velmora_trainer: '%s' needs a value\n", a);
      return 0;
    }
    const char* v = argv[++i];
    char* end = nullptr;
    const double n = std::strtod(v, &end);
    const bool numeric = end && *end == 0;
    auto need = [&](bool ok) {
      if (!ok) std::fprintf(stderr, "velmora_trainer: bad value '%s' for %s\n", v, a);
      return ok;
    };
    if (!std::strcmp(a, "--data")) o->data.push_back(v);
    else if (!std::strcmp(a, "--validation")) {
      if (!need(numeric && n >= 0)) return 0;
      o->validation = (int64_t)n;
    } else if (!std::strcmp(a, "--max-positions")) {
      if (!need(numeric && n >= 1)) return 0;
      o->max_positions = (int64_t)n;
    } else if (!std::strcmp(a, "--epochs")) {
      if (!need(numeric && n >= 1 && n <= 1000)) return 0;
      o->s.epochs = (int)n;
    } else if (!std::strcmp(a, "--batch")) {
      if (!need(numeric && n >= 16 && n <= 65536)) return 0;
      o->s.batch_size = (int)n;
    } else if (!std::strcmp(a, "--lr")) {
      if (!need(numeric && n > 0)) return 0;
      o->s.learning_rate = (float)n;
    } else if (!std::strcmp(a, "--final-lr")) {
      if (!need(numeric && n >= 0)) return 0;
      o->s.final_learning_rate = (float)n;
    } else if (!std::strcmp(a, "--warmup")) {
      if (!need(numeric && n >= 0)) return 0;
      o->s.warmup_batches = (int)n;
    } else if (!std::strcmp(a, "--threads")) {
      if (!need(numeric && n >= 1 && n <= 128)) return 0;
      o->s.threads = (int)n;
    } else if (!std::strcmp(a, "--seed")) {
      if (!need(numeric && n >= 0)) return 0;
      o->s.seed = (uint64_t)n;
    } else if (!std::strcmp(a, "--score-weight")) {
      if (!need(numeric && n >= 0 && n <= 1)) return 0;
      o->s.score_weight = (float)n;
    } else if (!std::strcmp(a, "--scale")) {
      if (!need(numeric && n > 0)) return 0;
      o->s.sigmoid_scale = (float)n;
    } else if (!std::strcmp(a, "--quantised-forward")) {
      if (!need(numeric && (n == 0 || n == 1))) return 0;
      o->s.quantised_forward = n == 1;
    } else if (!std::strcmp(a, "--resume")) o->resume = v;
    else if (!std::strcmp(a, "--init-from")) o->init_from = v;
    else if (!std::strcmp(a, "--checkpoint")) o->s.checkpoint_path = v;
    else if (!std::strcmp(a, "--out")) o->out = v;
    else if (!std::strcmp(a, "--text")) o->text = v;
    else if (!std::strcmp(a, "--image")) o->image = v;
    else if (!std::strcmp(a, "--name")) o->name = v;
    else if (!std::strcmp(a, "--author")) o->author = v;
    else {
      std::fprintf(stderr, "velmora_trainer: unknown option '%s'\n", a);
      return 0;
    }
  }
  return 1;
}

// Loads the data and splits off the held-out tail.
int load_data(const options& o, std::vector<training_record>* train, std::vector<training_record>* validation) {
  for (const char* path : o.data) {
    if (load_records(path, train) != 0) {
      std::fprintf(stderr, "velmora_trainer: cannot read %s (or its size is not a multiple of %d)\n", path,
                   record_size);
      return -1;
    }
  }
  if (o.max_positions > 0 && (int64_t)train->size() > o.max_positions) train->resize(o.max_positions);
  int64_t held = o.validation >= 0 ? o.validation : (int64_t)train->size() / 100;
  if (held > (int64_t)train->size()) held = (int64_t)train->size();
  validation->assign(train->end() - held, train->end());
  train->resize(train->size() - held);
  std::fprintf(stderr, "%zu training positions, %zu held out\n", train->size(), validation->size());
  return 0;
}

// Quantises, corrects the output bias on the held-out set, writes the image
// and text form, then re-reads the image with the engine's loader and
// compares.
int export_and_check(const options& o, const float_network& net, const std::vector<training_record>& validation) {
  static nn_image image;
  quantise_network(&net, &image, o.name, o.author);
  // A network trained through the rounded forward pass already accounts for
  // the truncations; only a float-trained one has its bias moved.
  if (!validation.empty() && !o.s.quantised_forward) {
    const int change = correct_output_bias(&image, &net, validation, o.s.threads);
    std::printf("output bias corrected by %d\n", change);
  }
  if (write_image_file(&image, o.out) != 0) {
    std::fprintf(stderr, "velmora_trainer: cannot write %s\n", o.out);
    return -1;
  }
  std::printf("image written to %s\n", o.out);
  if (o.text) {
    if (write_network_text(&image, o.text) != 0) {
      std::fprintf(stderr, "velmora_trainer: cannot write %s\n", o.text);
      return -1;
    }
    std::printf("text form written to %s\n", o.text);
  }
  std::printf("text form converts back to the identical image: %s\n",
              check_text_round_trip(&image) == 0 ? "yes" : "NO");
  if (nn_load(o.out) != 0) {
    std::fprintf(stderr, "velmora_trainer: the engine cannot load %s\n", o.out);
    return -1;
  }
  if (!validation.empty()) print_check_report(check_loaded_network(&net, validation, o.s.threads));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  static options o;
  if (!parse(argc, argv, &o)) {
    usage();
    return 2;
  }
  static training_state state;
  std::memset(&state, 0, sizeof state);
  std::vector<training_record> train, validation;

  if (o.command == "check") {
    if (!o.image || o.data.empty()) {
      usage();
      return 2;
    }
    if (o.resume && load_training_state(&state, o.resume) != 0) {
      std::fprintf(stderr, "velmora_trainer: cannot read checkpoint %s\n", o.resume);
      return 1;
    }
    if (load_data(o, &train, &validation) != 0) return 1;
    if (nn_load(o.image) != 0) {
      std::fprintf(stderr, "velmora_trainer: the engine cannot load %s\n", o.image);
      return 1;
    }
    print_check_report(check_loaded_network(o.resume ? &state.net : nullptr, validation, o.s.threads));
    return 0;
  }

  if (o.resume) {
    if (load_training_state(&state, o.resume) != 0) {
      std::fprintf(stderr, "velmora_trainer: cannot read checkpoint %s\n", o.resume);
      return 1;
    }
    std::fprintf(stderr, "resumed from %s after epoch %d\n", o.resume, state.epochs_done);
  } else if (o.init_from) {
    static nn_image image;
    if (read_image_file(&image, o.init_from) != 0) {
      std::fprintf(stderr, "velmora_trainer: cannot read image %s\n", o.init_from);
      return 1;
    }
    dequantise_network(&image, &state.net);
  } else {
    init_float_network(&state.net, o.s.seed);
  }

  if (o.command == "export") {
    if (!o.resume || !o.out) {
      usage();
      return 2;
    }
    if (!o.data.empty() && load_data(o, &train, &validation) != 0) return 1;
    return export_and_check(o, state.net, validation) == 0 ? 0 : 1;
  }

  if (o.data.empty()) {
    usage();
    return 2;
  }
  if (load_data(o, &train, &validation) != 0) return 1;
  if (train.empty()) {
    std::fprintf(stderr, "velmora_trainer: no training positions\n");
    return 1;
  }
  train_network(&state, train, validation, o.s);
  if (o.out && export_and_check(o, state.net, validation) != 0) return 1;
  return 0;
}
