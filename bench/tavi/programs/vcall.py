# Function calls with a vector argument: n calls of a function that reads its components.
def dot(v):
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]

def run(n):
    v = (1.0, 2.0, 3.0)
    s = 0.0
    for i in range(1, n + 1):
        s = s + dot(v)
    return s
