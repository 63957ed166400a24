// An executable that carries an icon resource (icon_app.rc) and does nothing else: tests copy it into
// install folders to see program icons drawn from executables.
int main() {
    return 0;
}
