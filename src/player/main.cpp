#include <iostream>

int main(int argc, char** argv) {
  std::cerr << "k57260: nothing to run yet\n";
  return 2;
}
