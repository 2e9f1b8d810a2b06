// Program entry. The service registry that runs the game is not in place yet, so the
// program starts and ends at once.
int main()
{
    return 0;
}
