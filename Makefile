# The two commands of the README, and the developer commands below them.
.PHONY: run test bench dev build

run:
	./scripts/run

test:
	./scripts/test

bench:
	./scripts/bench

dev:
	./scripts/run --dev

build:
	./scripts/build
